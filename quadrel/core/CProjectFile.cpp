// The project file: the PROJECT element as the project writes and reads it,
// Open, OpenEx, OpenFromString, the saves and the version test.
#include <cstdio>
#include <fstream>

#include "CProject.h"
#include "corelet/CFileUtility.h"
#include "corelet/CRegexp.h"
#include "corelet/CXmlNullHandler.h"
#include "corelet/CXmlTreeBuilder.h"

namespace quadrel {

namespace {

// The list is a function-local static, built on the first call, so a step can be registered even
// while other units still run their static initializers.
std::vector<CProject::AfterRead>& AfterReadSteps() {
  static std::vector<CProject::AfterRead> steps;
  return steps;
}

// Counts the project's child elements for the test seam of a failing writer.
bool SeamAllows(int& written) {
  // A negative limit switches the seam off. With a limit of 2 the first two children pass and
  // raise written to 2, and the third is refused, which ends the whole write as a stream error
  // would.
  if (detail::g_failProjectWriteAfter >= 0 && written >= detail::g_failProjectWriteAfter) return false;
  ++written;
  return true;
}

template <class List>
bool StreamList(List* list, std::ostream& out, const char* tag, int depth, int& written) {
  // A collection that does not exist counts as written; only a refused or failed item makes the
  // result false, and the items after it are then not tried.
  if (list == nullptr) return true;
  for (auto* item : list->items())
    if (!SeamAllows(written) || !item->streamElement(out, tag, depth)) return false;
  return true;
}

bool StreamParameters(CParameterCollection* list, std::ostream& out, const char* tag, int depth, int& written) {
  if (list == nullptr) return true;
  for (CParameterImpl* item : list->items())
    if (!SeamAllows(written) || !item->streamElement(out, tag, depth)) return false;
  return true;
}

// Reads a new child of class ChildCom into list, its project this one.
template <class ChildCom, class List>
zel::CXmlHandler* ReadChild(CProject* project, List* list, const zel::StartElementEvent& event) {
  // The null handler takes the element when there is no list to hold the child, so the parse can
  // go on.
  if (list == nullptr) return &zel::gNullHandler;
  zel::CXmlHandler* h = ReadNewChild<ChildCom>(nullptr, event, *list);
  // ReadNewChild may answer with a handler that is not a ChildCom; the cast then gives null and no
  // project is set.
  if (auto* child = dynamic_cast<ChildCom*>(h)) child->set_Project(project);
  return h;
}

// The first line of a file, at most 1023 bytes; false when it cannot be read.
bool FirstLine(const std::string& path, std::string& line) {
  // Binary mode keeps the bytes as they are, so a line ended by CR LF still carries its CR.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[1024];
  in.getline(buffer, sizeof buffer);
  // gcount also counts the newline that getline took out, and getline puts a null byte in its
  // place. For "ab" with a newline the count is 3 and the copy ends in that null, which the next
  // line drops; for "ab" at the end of the file the count is 2 and nothing is dropped. An empty
  // file gives an empty line and still true.
  line.assign(buffer, static_cast<std::size_t>(in.gcount()));
  if (!line.empty() && line.back() == '\0') line.pop_back();
  return true;
}

// The decimal text without leading zeros ("" for zero).
std::string_view Significant(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  // "007" gives "7" and "0" gives "". The result is a view into the caller's text, so that text
  // must outlive it.
  return digits;
}

}  // namespace

// Steps run in the order they were added, after each successful Open, OpenEx or OpenFromString. A
// step added twice runs twice.
void CProject::AddAfterReadStep(AfterRead step) { AfterReadSteps().push_back(step); }

// ------------------------------------------------------------ the element
bool CProject::streamElement(std::ostream& out, const std::string& tag, int depth) {
  const std::string indent(static_cast<std::size_t>(depth), '\t');
  out << indent << "<" << tag << ">\n";
  // Stops before any child is visited, so a stream that is already bad changes no building's mark.
  if (!out) return false;
  // Shared by all the lists below, so the seam's limit counts children across the whole project
  // and not per collection. The ID and the project's own fields are not counted.
  int written = 0;
  const int d = depth + 1;
  // The base writer gets the element's own depth and not d, while the ID and the children are
  // written one level deeper.
  if (!value_GlobalId().streamElement(out, "ID", d) || !CProjectImpl::streamElement(out, tag, depth)) return false;
  if (!StreamParameters(configParameters_.get(), out, "PARAMETER", d, written) ||
      !StreamParameters(defaultParameters_.get(), out, "DEFAULTPARAMETER", d, written) ||
      !StreamParameters(attributeConfigs_.get(), out, "ADDITIONALATTRIBUTESCONFIG", d, written))
    return false;
  // The team is a single optional child and counts as one in written, however many actors it
  // holds.
  if (team_ && (!SeamAllows(written) || !team_->streamElement(out, "PROJECTTEAM", d))) return false;
  if (!StreamList(phases_.get(), out, "PROJECTPHASE", d, written) ||
      !StreamList(documents_.get(), out, "DOCUMENT", d, written))
    return false;
  // Buildings need their own loop because virtual ones are left out and the marks are reset. They
  // must also come before the DATASOURCEINFO elements, whose building reference startElement looks
  // up while reading.
  if (buildings_) {
    for (CBuildingImpl* b : buildings_->items()) {
      // For a virtual building the test ends at its first part, so it neither reaches the stream
      // nor uses up a count of the seam. A failed write returns before the reset below, so that
      // building keeps its mark.
      if (!b->get_IsVirtual() && (!SeamAllows(written) || !b->streamElement(out, "BUILDING", d))) return false;
      // Written or virtual, the building's mark goes back to 0 silently.
      b->set_IsModified(0);
    }
  }
  if (!StreamList(entities_.get(), out, "ADMINISTRATIONENTITY", d, written) ||
      !StreamList(groups_.get(), out, "ADMINISTRATIONGROUP", d, written) ||
      !StreamList(realEstates_.get(), out, "REALESTATE", d, written) ||
      !StreamList(datasourceinfos_.get(), out, "DATASOURCEINFO", d, written) ||
      !StreamList(channelFolders_.get(), out, "CHANNELFOLDER", d, written) ||
      !StreamList(analysers_.get(), out, "ANALYSERSHEETINFO", d, written) ||
      !StreamList(mpFolders_.get(), out, "METERINGPOINTFOLDER", d, written))
    return false;
  out << indent << "</" << tag << ">\n";
  // The stream keeps its error state, so this last test also catches a failure of the end tag.
  return static_cast<bool>(out);
}

// Picks the handler for each direct child of the PROJECT element. A known tag makes or finds the
// object that reads its own subtree; a tag not listed here goes to CProjectImpl. A tag that
// streamElement writes needs its branch here, or its content falls to the base class on the next
// open.
zel::CXmlHandler* CProject::startElement(const zel::StartElementEvent& event) {
  const std::string& tag = getString(event);
  // The value is its own handler, so the text of the ID element lands directly in the project's
  // GlobalId.
  if (tag == "ID"sv) return &value_GlobalId();
  if (tag == "PARAMETER"sv) return configParameters_ ? configParameters_->readParameter(event) : &zel::gNullHandler;
  if (tag == "DEFAULTPARAMETER"sv)
    return defaultParameters_ ? defaultParameters_->readParameter(event) : &zel::gNullHandler;
  if (tag == "ADDITIONALATTRIBUTESCONFIG"sv)
    return attributeConfigs_ ? attributeConfigs_->readParameter(event) : &zel::gNullHandler;
  if (tag == "PROJECTTEAM"sv) {
    // The team read replaces the one the project had.
    if (FAILED(team_.Create())) return &zel::gNullHandler;
    // The ID comes from the start tag's attribute, which is only at hand in this call, so it is
    // read before the team takes over as handler.
    team_->readIdAttribute(event);
    return team_.get();
  }
  // Phases go through ReadNewChild directly, since a phase is a plain record and gets no project
  // link.
  if (tag == "PROJECTPHASE"sv) return phases_ ? ReadNewChild<CProjectPhase>(nullptr, event, *phases_.get()) : &zel::gNullHandler;
  if (tag == "DOCUMENT"sv) return ReadChild<CZelDocument>(this, documents_.get(), event);
  if (tag == "BUILDING"sv) return ReadChild<CBuilding>(this, buildings_.get(), event);
  if (tag == "ADMINISTRATIONENTITY"sv) return ReadChild<CAdministrationEntity>(this, entities_.get(), event);
  if (tag == "REALESTATE"sv) return ReadChild<CRealEstate>(this, realEstates_.get(), event);
  if (tag == "ANALYSERSHEETINFO"sv) return ReadChild<CAnalysersheetinfo>(this, analysers_.get(), event);
  if (tag == "CHANNELFOLDER"sv) return ReadChild<CChannelFolder>(this, channelFolders_.get(), event);
  if (tag == "ADMINISTRATIONGROUP"sv) return ReadChild<CAdministrationGroup>(this, groups_.get(), event);
  if (tag == "DATASOURCEINFO"sv) {
    zel::CXmlHandler* h = ReadChild<CDatasourceinfo>(this, datasourceinfos_.get(), event);
    // The owning building is one read (or held) before.
    auto* info = dynamic_cast<CDatasourceinfo*>(h);
    const std::string reference = referenceOf(event);
    // The lookup runs at once, during the parse, so it finds just the buildings that are in the
    // list by now. An info without a reference is left without this call.
    if (info != nullptr && !reference.empty() && buildings_) info->set_Building(buildings_->withGlobalId(reference));
    return h;
  }
  if (tag == "METERINGPOINTFOLDER"sv) {
    if (!mpFolders_) return &zel::gNullHandler;
    com::ComObject<CMeteringPointFolder>* folder = nullptr;
    // CreateHeld makes the folder and the list then keeps the pointer; nothing is appended when
    // creation fails.
    if (FAILED(CreateHeld(&folder))) return &zel::gNullHandler;
    mpFolders_->push_back(folder);
    // A folder is tied to the project as its parent here, where the other children get set_Project
    // from ReadChild.
    folder->setParent(this);
    folder->readIdAttribute(event);
    return folder;
  }
  return CProjectImpl::startElement(event);
}

// ------------------------------------------------------------ reading
// The builder's read; a failed one logs why (level 3): the source, line
// and column, and the parser's message or the depth bound.
bool CProject::readSource(const char* method, std::string_view source,
                          const std::function<bool(zel::CXmlTreeBuilder&)>& reader) {
  // The reader decides which call is made on the builder, so files and texts share one way of
  // reading and logging.
  return ReadLogged(this, method, source, reader);
}

HRESULT CProject::Open(BSTR FileName, VARIANT* IsOpened) {
  return Guard("Open", [&] {
    const std::string path = com::BstrToUtf8(FileName);
    return openPlain("Open", path, IsOpened, [&](zel::CXmlTreeBuilder& b) { return b.ReadDataFile(path, true); });
  });
}

HRESULT CProject::OpenFromString(BSTR DataString, VARIANT* IsOpened) {
  return Guard("OpenFromString", [&] {
    const std::string text = com::BstrToUtf8(DataString);
    return openPlain("OpenFromString", "the text", IsOpened,
                     [&](zel::CXmlTreeBuilder& b) { return b.ReadDataString(text, true); });
  });
}

// Open and OpenFromString: no flags, then the read and the steps after it.
HRESULT CProject::openPlain(const char* method, std::string_view source, VARIANT* IsOpened,
                            const std::function<bool(zel::CXmlTreeBuilder&)>& reader) {
  // The out argument is checked before any state changes, so a refused call leaves the flags of
  // the last open as they were.
  if (HRESULT h = InitOut(IsOpened); FAILED(h)) return h;
  // Cleared before the read, so flags and storey of an earlier OpenEx do not carry over into this
  // one.
  openParam_ = 0;
  openStoreyId_.clear();
  const bool read = readSource(method, source, reader);
  if (read)
    for (AfterRead step : AfterReadSteps()) step(*this);
  // A failed read still answers S_OK; the caller has to look at IsOpened. The steps above run
  // before the answer is set, and only for a project that was read.
  SetBool(IsOpened, read);
  return S_OK;
}

HRESULT CProject::OpenEx(BSTR FileName, VARIANT vParam1, VARIANT vParam2, VARIANT* IsOpened) {
  return Guard("OpenEx", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsOpened); FAILED(h)) return h;
    LONG flags = 0;
    // An unusable first parameter is a failure of the call itself, unlike a file that cannot be
    // read, which gives S_OK and false.
    if (FAILED(ArgToI4(vParam1, flags))) {
      LogLine(kLevelError, "OpenEx", "type of param 1 not supported");
      return E_FAIL;
    }
    std::string storeyId;
    // The flag needs a storey id. A missing or empty second parameter ends with S_OK and false,
    // one of an unsupported type with a failure; both happen before the stored flags change and
    // before the file is touched.
    if (flags & OPEN_PARAM_STOREYONLY) {
      Trace("OpenEx - open with OPEN_PARAM_STOREYONLY");
      if (IsGiven(vParam2) && FAILED(ArgToText(vParam2, storeyId)))
        return ReportFailure("OpenEx", "the VARIANT type of vParam2 is not supported!");
      if (storeyId.empty()) {
        LogLine(kLevelError, "OpenEx", "OPEN_PARAM_STOREYONLY requires an External StoreyID as second parameter");
        SetBool(IsOpened, false);
        return S_OK;
      }
    }
    if (flags & OPEN_PARAM_IGNOREINVENTORY) Trace("OpenEx - open with OPEN_PARAM_IGNOREINVENTORY");
    if (flags & OPEN_PARAM_IGNOREELEMENTS) Trace("OpenEx - open with OPEN_PARAM_IGNOREELEMENTS");
    // Flags and storey id must be stored before the read starts, so that whatever consults them
    // during the parse sees this call's values.
    openParam_ = flags;
    openStoreyId_ = storeyId;
    const std::string path = com::BstrToUtf8(FileName);
    if (!readSource("OpenEx", path, [&](zel::CXmlTreeBuilder& b) { return b.ReadDataFile(path, true); })) {
      SetBool(IsOpened, false);
      return S_OK;
    }
    // Can only be tested once the file is read. When the storey is missing the answer is false and
    // the after-read steps do not run, though the read itself succeeded.
    if ((flags & OPEN_PARAM_STOREYONLY) && !existWithExternalId(storeyId)) {
      LogLine(kLevelError, "OpenEx", "OPEN_PARAM_STOREYONLY no Storey with given ExternalId found");
      SetBool(IsOpened, false);
      return S_OK;
    }
    // With flag 4 the walls, windows and doors that bound no space leave
    // their buildings.
    if ((flags & OPEN_PARAM_STOREYONLY) && buildings_)
      for (CBuildingImpl* b : std::vector<CBuildingImpl*>(buildings_->items()))
        if (auto* building = dynamic_cast<CBuilding*>(b)) building->removeElementsWithoutSpace();
    // Runs after the removal above, so the steps see the buildings without the elements that were
    // taken out.
    for (AfterRead step : AfterReadSteps()) step(*this);
    SetBool(IsOpened, true);
    return S_OK;
  });
}

HRESULT CProject::get_OpenParam(VARIANT* pVal) {
  if (HRESULT h = InitOut(pVal); FAILED(h)) return h;
  // The flags of the last OpenEx that got as far as reading, or 0 after Open and OpenFromString.
  SetI4(pVal, openParam_);
  return S_OK;
}

// ------------------------------------------------------------ saving
// The file is written to a temporary file beside it and renamed over it,
// so a save that fails leaves the old file as it was.
HRESULT CProject::Save(BSTR FileName, VARIANT* IsSaved) {
  return Guard("Save", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsSaved); FAILED(h)) return h;
    zel::CXmlTreeBuilder builder(this, version_);
    // A failed write shows only as false in IsSaved; the call itself still answers S_OK.
    SetBool(IsSaved, builder.WriteDataFile(com::BstrToUtf8(FileName), "PROJECT", true, true));
    return S_OK;
  });
}

// Both parameters in the middle are ignored, so the result is the same as that of Save.
HRESULT CProject::SaveEx(BSTR FileName, VARIANT, VARIANT, VARIANT* IsSaved) { return Save(FileName, IsSaved); }

// A failed write answers E_FAIL and no text (the part written is no
// project).
HRESULT CProject::SaveToString(BSTR* pDataString) {
  return Guard("SaveToString", [&]() -> HRESULT {
    if (HRESULT h = InitOut(pDataString); FAILED(h)) return h;
    zel::CXmlTreeBuilder builder(this, version_);
    // The text is built here and copied to the caller only after the whole write succeeded.
    std::string text;
    if (!builder.WriteDataString(text, "PROJECT", true, true)) {
      LogLine(kLevelError, "SaveToString", "error write DataString");
      return E_FAIL;
    }
    *pDataString = com::AllocBstr(text);
    // A null string after a good write can only mean that the allocation failed.
    return *pDataString == nullptr ? E_OUTOFMEMORY : S_OK;
  });
}

// ------------------------------------------------------------ version
HRESULT CProject::GetFileVersion(BSTR FileName, BSTR* FileVersion) {
  return Guard("GetFileVersion", [&]() -> HRESULT {
    if (HRESULT h = InitOut(FileVersion); FAILED(h)) return h;
    const std::string path = com::BstrToUtf8(FileName);
    std::string line;
    // A missing file and one that cannot be opened take the same way out.
    if (!zel::CFileUtility::existFile(path) || !FirstLine(path, line)) {
      LogLine(kLevelError, "GetFileVersion", "file does not exist");
      return E_FAIL;
    }
    // The quotes stand outside the group, so a first line holding "2.10" in quotes gives 2.10. It
    // is handed out as text, never as a number, so it stays distinct from 2.1.
    zel::CRegexp pattern("\"([0-9]+.[0-9]+)\"");
    if (!pattern.Match(line)) {
      LogLine(kLevelError, "GetFileVersion", "version pattern not found");
      return E_FAIL;
    }
    *FileVersion = com::AllocBstr(pattern[1]);
    return S_OK;
  });
}

// The majors are compared as decimal texts, so no number overflows.
HRESULT CProject::IsCompatible(BSTR FileName, VARIANT* IsCompatible) {
  return Guard("IsCompatible", [&]() -> HRESULT {
    if (HRESULT h = InitOut(IsCompatible); FAILED(h)) return h;
    // False is set up front, so each early S_OK return below already carries its answer.
    SetBool(IsCompatible, false);
    const std::string path = com::BstrToUtf8(FileName);
    std::string line;
    if (!zel::CFileUtility::existFile(path) || !FirstLine(path, line)) {
      LogLine(kLevelError, "GetFileVersion", "file does not exist");
      return S_OK;
    }
    // Here the group holds the major alone: "12.3" in quotes gives 12.
    zel::CRegexp pattern("\"([0-9]+).[0-9]+\"");
    if (!pattern.Match(line)) return S_OK;
    const std::string fileMajor = pattern[1];
    // Without a dot find gives npos and the whole version text is taken as the major.
    const std::string ownMajor = version_.substr(0, version_.find('.'));
    // Guards the comparison below: an empty own major and a file major of "0" would both shrink to
    // "" and count as equal.
    const bool digits = !ownMajor.empty() && ownMajor.find_first_not_of("0123456789") == std::string::npos;
    // Leading zeros do not matter, so "03" matches "3"; the minors are not compared.
    SetBool(IsCompatible, digits && Significant(fileMajor) == Significant(ownMajor));
    return S_OK;
  });
}

}  // namespace quadrel
