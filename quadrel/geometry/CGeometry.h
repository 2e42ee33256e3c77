// The geometry objects: cartesian points, directions, bounding boxes, the
// point list, polylines with their plane geometry, extruded area solids,
// simple solids and placements. No setter of these objects fires an event
// or marks anything modified.
#pragma once

#include <ostream>
#include <string>

#include "CProductImpl.h"
#include "CRepresentationItem.h"

namespace quadrel {

// ------------------------------------------------------------ points
#define QUADREL_POINT_VALUES(QUADREL_PROPERTY)            \
  QUADREL_PROPERTY(XCoor, "XCOOR", Coord, Plain, 0, 0)    \
  QUADREL_PROPERTY(YCoor, "YCOOR", Coord, Plain, 0, 0)    \
  QUADREL_PROPERTY(ZCoor, "ZCOOR", Coord, Plain, 0, 0)    \
  QUADREL_PROPERTY(Dimension, "NDIM", I4, ReadOnly, 0, 0)

class CCartesianPointImpl : public CRecordImpl<CCartesianPointImpl, CGeometricRepresentationItemImpl> {
  QUADREL_VALUES(QUADREL_POINT_VALUES)
 public:
  CCartesianPointImpl() = default;
  // A free-standing point for distance calculations: Dimension 3, no COM
  // object, no sub-representation list.
  CCartesianPointImpl(double x, double y, double z) : m_XCoor(x), m_YCoor(y), m_ZCoor(z), m_Dimension(3) {}
  double x() const { return m_XCoor.get(); }
  double y() const { return m_YCoor.get(); }
  double z() const { return m_ZCoor.get(); }
  int dimension() const { return m_Dimension.get(); }
  // Euclidean distance in three dimensions.
  double distanceTo(const CCartesianPointImpl& other) const;
};

class CCartesianPoint : public CItemClass<CCartesianPoint, CCartesianPointImpl, ZelCartesianPoint, IZelCartesianPoint> {
 public:
  static constexpr const char* kClassName = "CCartesianPoint";
  static constexpr int kKind = kCartesianPoint;
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  QUADREL_PROPERTIES(QUADREL_POINT_VALUES)
  // A copy with the values and copies of the sub-representations; one
  // reference for the caller, null when it cannot be made.
  static CCartesianPoint* clone(CCartesianPointImpl& source);
};

// ------------------------------------------------------------ directions
#define QUADREL_DIRECTION_VALUES(QUADREL_PROPERTY)                \
  QUADREL_PROPERTY(XDirection, "XDIRECTION", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(YDirection, "YDIRECTION", R8, Plain, 0, 0)     \
  QUADREL_PROPERTY(ZDirection, "ZDIRECTION", R8, Plain, 0, 0)

class CDirectionImpl : public CValueElementImpl<CDirectionImpl> {
  QUADREL_VALUES(QUADREL_DIRECTION_VALUES)
 public:
  void set(double x, double y, double z) {
    m_XDirection = x;
    m_YDirection = y;
    m_ZDirection = z;
  }
};

class CDirection : public CModelObject<CDirection, CDirectionImpl, ZelDirection, IZelDirection> {
 public:
  static constexpr const char* kClassName = "CDirection";
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_DIRECTION_VALUES)
  using CRootImpl::get_GlobalId;
  static CDirection* clone(CDirectionImpl& source);
};

// ------------------------------------------------------------ bounding boxes
#define QUADREL_BOX_VALUES(QUADREL_PROPERTY)              \
  QUADREL_PROPERTY(XDim, "XDIM", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(YDim, "YDIM", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(ZDim, "ZDIM", R8, Plain, 0, 0)         \
  QUADREL_PROPERTY(Dimension, "NDIM", I4, Plain, 0, 0)

#define QUADREL_SUBSTRACTED_PROPERTY(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(IsSubstracted, "ISSUBSTRACTED", Bool, Plain, 0, 0)

class CBoundingBoxImpl : public CRecordImpl<CBoundingBoxImpl, CGeometricRepresentationItemImpl> {
  QUADREL_VALUES(QUADREL_BOX_VALUES)
};

class CBoundingBox : public CItemClass<CBoundingBox, CBoundingBoxImpl, ZelBoundingBox, IZelBoundingBox> {
 public:
  static constexpr const char* kClassName = "CBoundingBox";
  static constexpr int kKind = kBoundingBox;
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  QUADREL_PROPERTIES(QUADREL_BOX_VALUES)
  QUADREL_PROPERTIES(QUADREL_SUBSTRACTED_PROPERTY)
  HRESULT get_BottomLeftCorner(IZelCartesianPoint** pVal) override { return corner_.HandOut(pVal); }

  HRESULT makeParts() { return corner_.Create(); }
  void releaseParts() { corner_.reset(); }
  zel::CXmlHandler* readPart(const zel::StartElementEvent& event);
  bool writeParts(std::ostream& out, int depth) { return !corner_ || corner_->streamElement(out, "BOTTOMLEFTCORNER", depth); }

  CCartesianPoint* corner() const { return corner_.get(); }
  static CBoundingBox* clone(CBoundingBoxImpl& source);

 private:
  Owned<CCartesianPoint> corner_;
};

// ------------------------------------------------------------ point list
QUADREL_COLLECTION(CCartesianPointCollection, ZelCartesianPointCollection, IZelCartesianPointCollection,
                   CCartesianPoint, IZelCartesianPoint, kQuietCollection);

// ------------------------------------------------------------ polylines
#define QUADREL_POLYLINE_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Area, "AREA", R8, Hidden, 0, 0)

class CPolylineImpl : public CRecordImpl<CPolylineImpl, CGeometricRepresentationItemImpl> {
  QUADREL_VALUES(QUADREL_POLYLINE_VALUES)
 public:
  // The coordinate tolerance of the point tests.
  static constexpr double kTolerance = 0.0004;

  // The vertices in order (the polyline's COM class holds their references).
  const CCollectionImpl<CCartesianPointImpl*>* vertices() const { return vertices_; }
  void set_Vertices(CCollectionImpl<CCartesianPointImpl*>* list) {
    vertices_ = list;
    verticesChanged();
  }
  // The vertex list changed (the coordinate cache is rebuilt on next use).
  void verticesChanged() { cache_.valid = false; }

  void copyFrom(const CPolylineImpl& other) {
    set_IsSubstracted(other);
    m_Area = other.m_Area.get();
  }
  // The signed area (counter-clockwise positive); false and 0 below two
  // vertices.
  bool calcArea(double& result) const;
  // The stored Area when it is not 0, else the computed one.
  double area() const;
  // Extents along X, Y, Z (single precision, 10 places); false and 0, 0, 0
  // below two vertices.
  bool getExtents(double& dx, double& dy, double& dz) const;
  // On the boundary, or inside and in none of the polyline holes.
  bool containsPoint(const CCartesianPointImpl* point) const;
  // Distance from the segment of the first two vertices; 10000 when it
  // cannot be told.
  double distanceToFirstSegment(const CCartesianPointImpl* point) const;

 private:
  void set_IsSubstracted(const CPolylineImpl& other) { value_IsSubstracted() = other.m_IsSubstracted.get(); }
  // X and Y of the vertices in order, for the point tests: valid while no
  // vertex was added or removed and no coordinate anywhere changed.
  struct Coordinates {
    bool valid = false;
    std::uint64_t epoch = 0;
    std::vector<double> x, y;
  };
  const Coordinates& coordinates() const;
  CCollectionImpl<CCartesianPointImpl*>* vertices_ = nullptr;
  mutable Coordinates cache_;
};

class CPolyline : public CItemClass<CPolyline, CPolylineImpl, ZelPolyline, IZelPolyline> {
 public:
  static constexpr const char* kClassName = "CPolyline";
  static constexpr int kKind = kPolyline;

  HRESULT get_CartesianPoints(IZelCartesianPointCollection** pVal) override { return points_.HandOut(pVal); }
  HRESULT NewCartesianPoint(IZelCartesianPoint** pVal) override;
  HRESULT DeleteCartesianPoint(IZelCartesianPoint* CartesianPoint, VARIANT* pVal) override;
  HRESULT NewCartesianPointEx(VARIANT vX, VARIANT vY, VARIANT vZ, IZelCartesianPoint** pVal) override;
  HRESULT get_Area(VARIANT* pVal) override;
  HRESULT put_Area(VARIANT newVal) override;

  HRESULT makeParts();
  void releaseParts();
  zel::CXmlHandler* readPart(const zel::StartElementEvent& event);
  bool writeParts(std::ostream& out, int depth);

  // A new vertex appended (the polyline holds its reference); null when it
  // cannot be made.
  CCartesianPoint* appendPoint();
  static CPolyline* clone(CPolylineImpl& source);

 private:
  Owned<CCartesianPointCollection> points_;
};

// ------------------------------------------------------------ extruded area solids
#define QUADREL_EXTRUDED_VALUES(QUADREL_PROPERTY) QUADREL_PROPERTY(Height, "HEIGHT", R8, Plain, 0, 0)

class CExtrudedAreaSolidImpl : public CRecordImpl<CExtrudedAreaSolidImpl, CGeometricRepresentationItemImpl> {
  QUADREL_VALUES(QUADREL_EXTRUDED_VALUES)
 public:
  CPolylineImpl* profile() const { return profile_; }
  void copyFrom(const CExtrudedAreaSolidImpl& other) {
    value_IsSubstracted() = other.m_IsSubstracted.get();
    m_Height = other.m_Height.get();
  }
  // The extents of the profile (false and 0, 0, 0 without one).
  bool getExtents(double& dx, double& dy, double& dz) const;
  // The profile stands one deeper than the solid.
  void set_Nesting(int nesting) override;

 protected:
  CPolylineImpl* profile_ = nullptr;
};

class CExtrudedAreaSolid
    : public CItemClass<CExtrudedAreaSolid, CExtrudedAreaSolidImpl, ZelExtrudedAreaSolid, IZelExtrudedAreaSolid> {
 public:
  static constexpr const char* kClassName = "CExtrudedAreaSolid";
  static constexpr int kKind = kExtrudedAreaSolid;
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  QUADREL_PROPERTIES(QUADREL_EXTRUDED_VALUES)
  QUADREL_PROPERTIES(QUADREL_SUBSTRACTED_PROPERTY)
  HRESULT get_ProfileDefinition(IZelPolyline** pVal) override { return profileCom_.HandOut(pVal); }
  HRESULT get_Direction(IZelDirection** pVal) override { return direction_.HandOut(pVal); }
  HRESULT get_Area(VARIANT* pVal) override;

  HRESULT makeParts();
  void releaseParts();
  zel::CXmlHandler* readPart(const zel::StartElementEvent& event);
  bool writeParts(std::ostream& out, int depth);

  CPolyline* profileDefinition() const { return profileCom_.get(); }
  CDirection* direction() const { return direction_.get(); }
  static CExtrudedAreaSolid* clone(CExtrudedAreaSolidImpl& source);

 private:
  void adoptProfile(CPolyline* profile);
  Owned<CPolyline> profileCom_;
  Owned<CDirection> direction_;
};

// ------------------------------------------------------------ simple solids
// Writer order: CATEGORIE, the dimensions, NDIM, FORMULAV, then the root's
// DESCRIPTION and the base's ISSUBSTRACTED.
#define QUADREL_SIMPLE_SOLID_VALUES(QUADREL_PROPERTY)         \
  QUADREL_PROPERTY(Categorie, "CATEGORIE", Text, Marked, 0, 0) \
  QUADREL_PROPERTY(ADim, "ADIM", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(BDim, "BDIM", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(CDim, "CDIM", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(DDim, "DDIM", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(HDim, "HDIM", R8, Plain, 0, 0)             \
  QUADREL_PROPERTY(Dimension, "NDIM", I4, Plain, 0, 0)        \
  QUADREL_PROPERTY(FormulaV, "FORMULAV", Text, Marked, 0, 0)

class CSimpleSolidImpl : public CGeometricRepresentationItemImpl {
  QUADREL_VALUES(QUADREL_SIMPLE_SOLID_VALUES)
 public:
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    const std::string& tag = getString(event);
    if (zel::CXmlHandler* h = readValue(tag)) return h;
    if (tag == "DESCRIPTION"sv) return &value_Description();
    return CGeometricRepresentationItemImpl::startElement(event);
  }
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override {
    return streamValues(out, depth) && value_Description().streamElement(out, "DESCRIPTION", depth + 1) &&
           CGeometricRepresentationItemImpl::streamElement(out, tag, depth);
  }
};

#define QUADREL_SIMPLE_SOLID_ROOT(QUADREL_PROPERTY) \
  QUADREL_PROPERTY(Description, "DESCRIPTION", Text, Marked, 0, 0)

class CSimpleSolid : public CItemClass<CSimpleSolid, CSimpleSolidImpl, ZelSimpleSolid, IZelSimpleSolid> {
 public:
  static constexpr const char* kClassName = "CSimpleSolid";
  static constexpr int kKind = kSimpleSolid;
  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  using CRootImpl::get_GlobalId;
  QUADREL_PROPERTIES(QUADREL_SIMPLE_SOLID_VALUES)
  QUADREL_PROPERTIES(QUADREL_SUBSTRACTED_PROPERTY)
  QUADREL_PROPERTIES(QUADREL_SIMPLE_SOLID_ROOT)
  using CRootImpl::get_Description;
  static CSimpleSolid* clone(CSimpleSolidImpl& source);
};

// ------------------------------------------------------------ placements
#define QUADREL_PLACEMENT_VALUES(QUADREL_PROPERTY)             \
  QUADREL_PROPERTY(Dimension, "NDIM", I4, ReadOnly, 0, 0)      \
  QUADREL_PROPERTY(IsDefined, "ISDEFINED", Bool, Marked, 0, 0)

class CPlacementImpl : public CRootImpl {
  QUADREL_VALUES(QUADREL_PLACEMENT_VALUES)
 public:
  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override {
    if (zel::CXmlHandler* h = readValue(getString(event))) return h;
    return zel::gSwallowTagSet;
  }
  bool streamElement(std::ostream& out, const std::string&, int depth) override { return streamValues(out, depth); }
  void copyFrom(const CPlacementImpl& other) { copyValues(other); }
};

class CPlacement : public CModelObject<CPlacement, CPlacementImpl, ZelPlacement, IZelPlacement> {
 public:
  static constexpr const char* kClassName = "CPlacement";

  HRESULT FinalConstruct();
  void FinalRelease();

  QUADREL_PROPERTIES(QUADREL_ROOT_ID)
  QUADREL_PROPERTIES(QUADREL_PLACEMENT_VALUES)
  using CRootImpl::get_GlobalId;
  HRESULT get_Location(IZelCartesianPoint** pVal) override { return location_.HandOut(pVal); }
  HRESULT get_XRefDirection(IZelDirection** pVal) override { return xRef_.HandOut(pVal); }
  HRESULT get_YRefDirection(IZelDirection** pVal) override { return yRef_.HandOut(pVal); }

  zel::CXmlHandler* startElement(const zel::StartElementEvent& event) override;
  // NDIM, ISDEFINED, LOCATION, XREFDIRECTION, YREFDIRECTION.
  bool streamElement(std::ostream& out, const std::string& tag, int depth) override;

  CCartesianPoint* location() const { return location_.get(); }
  CDirection* xRefDirection() const { return xRef_.get(); }
  CDirection* yRefDirection() const { return yRef_.get(); }

  static CPlacement* clone(CPlacementImpl& source);
  // Places an object at (X, Y) from the lower left corner of the space's
  // outline turned to the building's north, with the scale factors and the
  // angle (degrees) in the reference directions. space is the product the
  // object stands in: its placement, representation and owning building
  // are read. False (with its log line) when the space does not allow it;
  // the placement then keeps its values.
  bool calcTransformationStandard(double X, double Y, double ScaleX, double ScaleY, double Angle,
                                  CProductImpl* space);

 private:
  Owned<CCartesianPoint> location_;
  Owned<CDirection> xRef_;
  Owned<CDirection> yRef_;
};

}  // namespace quadrel
