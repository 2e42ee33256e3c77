/*
 * Implements the wall diagram control: property puts change the model, paints and mouse moves from
 * the widget go to the renderer, and printing, clipboard and bitmap output reuse the same Paint. A
 * put of a calculation input only invalidates the model. The corner field has two routes: a paint
 * that lacks it queues a run on the event loop, while result getters and off-screen output relax
 * it at once through EnsureCorner. The flags runQueued_, running_ and cornerFailed_ tie both
 * routes together, so a change to one of them affects Paint, RunCorner and the mouse readout
 * alike.
 */
#include "CLamelloCtrl.h"

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QWidget>

#include "CDataTip.h"
#include "CLamelloPropPage.h"
#include "LamelloFields.h"
#include "com/Bstr.h"
#include "corelet/CMonitor.h"
#include "corelet/DString.h"
#include "hmqt/Bmp.h"
#include "hmqt/PropertyPage.h"
#include "hmqt/Runners.h"
#include "lamello/LamelloStrings.h"

namespace lamello {

namespace {

void log(int level, const std::string& text) { zel::CMonitor::getMonitor()->send(level, text.c_str()); }

std::string In(BSTR b) { return com::Bstr(b).str(); }

}  // namespace

// The control's widget: paints through the control and reports the mouse.
class CLamelloView : public QWidget {
 public:
  // The tip is a child of the view, so Qt deletes it with the view and no destructor is needed
  // here.
  CLamelloView(CLamelloCtrl* ctrl, QWidget* parent) : QWidget(parent), ctrl_(ctrl), tip_(new CDataTip(this)) {
    // Without tracking, Qt reports moves only while a button is held, and the readout would not
    // follow a plain hover.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so Paint has to cover the whole rectangle
    // on every path; hence its white fills.
    setAttribute(Qt::WA_OpaquePaintEvent);
    tip_->SetEnabled(true);
    // The delay is shared by all tips in the process, so this drops it from 500 ms to 10 ms for
    // every tip, not only for this one.
    CDataTip::SetDelay(10);
  }
  CDataTip* tip() const { return tip_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    ctrl_->Paint(painter, rect());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint global = event->globalPosition().toPoint();
    // A swallowed move reaches neither the control nor the base class, so jitter of up to two
    // pixels round the shown position leaves the text as it is.
    if (tip_->PointerMoved(global)) return;
    // The tip compares screen positions, while the renderer looks up values in widget coordinates,
    // so both forms are passed on.
    ctrl_->MouseMoved(event->position().toPoint(), global);
    QWidget::mouseMoveEvent(event);
  }
  // A left button press is swallowed.
  void mousePressEvent(QMouseEvent* event) override {
    // Qt delivers a mouse event already accepted, so doing nothing stops a left press here. The
    // base class ignores the other buttons' presses, which sends them on to the parent widget.
    if (event->button() != Qt::LeftButton) QWidget::mousePressEvent(event);
  }

 private:
  // A plain pointer without ownership: the control must outlive the view, which FinalRelease sees
  // to.
  CLamelloCtrl* ctrl_;
  CDataTip* tip_;
};

// Shows the corner relaxation's progress on the widget: a synchronous
// repaint (legal outside a paint event), no event processing.
class CLamelloCtrl::ProgressView : public ICornerProgress {
 public:
  explicit ProgressView(CLamelloCtrl& ctrl) : ctrl_(ctrl) {}
  // Reports zero percent at once, so the progress picture replaces the old diagram before the
  // first real step arrives.
  void Building() override { this->Progress(0); }
  void Progress(double percent) override {
    ctrl_.progress_ = percent;
    // The run occupies the event loop, so an update() would show nothing until it ended. The
    // repaint re-enters CLamelloCtrl::Paint, which sees running_ and draws the bar from progress_.
    if (QWidget* w = ctrl_.widget()) w->repaint();
  }

 private:
  CLamelloCtrl& ctrl_;
};

CLamelloCtrl::CLamelloCtrl() = default;

// The widget goes first because its paint and mouse handlers call back into this object; the site
// is let go after that.
void CLamelloCtrl::FinalRelease() {
  DestroyWidget();
  site_.reset();
}

// The QPointer turns null when the widget is deleted, also when its Qt parent does it, so callers
// have to expect null.
QWidget* CLamelloCtrl::widget() const { return view_.data(); }

// ------------------------------------------------------------ IHmControl

HRESULT CLamelloCtrl::SetClientSite(hmqt::IHmControlSite* site) {
  site_ = site;
  return S_OK;
}

// Resets only the stock properties that Load and Save handle; the wall model and the tool tip
// settings stay as they are.
HRESULT CLamelloCtrl::InitNew() {
  backColor_ = 0x80000005;
  borderStyle_ = 0;
  caption_.clear();
  dirty_ = false;
  return S_OK;
}

// Only the three stock properties are kept; a missing one keeps its value.
HRESULT CLamelloCtrl::Load(const hmqt::PropertyBag& bag) {
  com::Variant v;
  if (bag.Read("BackColor", VT_I4, v)) backColor_ = static_cast<OLE_COLOR>(v.lVal);
  if (bag.Read("BorderStyle", VT_I2, v)) borderStyle_ = v.iVal;
  if (bag.Read("Caption", VT_BSTR, v)) caption_ = com::Bstr(v.bstrVal).str();
  // What was just read equals what is stored, so loading leaves the control unmodified.
  dirty_ = false;
  return S_OK;
}

HRESULT CLamelloCtrl::Save(hmqt::PropertyBag& bag, BOOL clearDirty) {
  bag.version = kBagVersion;
  bag.Write("BackColor", com::Variant(static_cast<LONG>(backColor_)));
  com::Variant border;
  // The type tag is set by hand because Load asks for this value as VT_I2 and reads iVal.
  border.vt = VT_I2;
  border.iVal = borderStyle_;
  bag.Write("BorderStyle", border);
  bag.Write("Caption", com::Variant(caption_));
  // A host that writes a copy passes FALSE, and the control then still counts as modified against
  // its own storage.
  if (clearDirty) dirty_ = false;
  return S_OK;
}

HRESULT CLamelloCtrl::CreateWidget(QWidget* parent, QWidget** widget) {
  if (widget == nullptr) return E_POINTER;
  *widget = nullptr;
  // One control has at most one widget. The out pointer is already null here, so a refused second
  // call leaves the caller no stale widget.
  if (view_ != nullptr) return E_UNEXPECTED;
  view_ = new CLamelloView(this, parent);
  *widget = view_;
  return S_OK;
}

HRESULT CLamelloCtrl::DestroyWidget() {
  if (view_ == nullptr) return S_FALSE;
  // Deleting the view also clears the QPointer, so a second call ends in S_FALSE and CreateWidget
  // may be called again.
  delete view_.data();
  // The queued timer call has the view as its context and is dropped with it, so RunCorner will
  // not reset the flag. Left set, it would keep QueueCornerRun from ever starting a run for the
  // next widget.
  runQueued_ = false;
  return S_OK;
}

HRESULT CLamelloCtrl::GetPropertyPages(std::vector<CLSID>& pages) {
  pages = {CLSID_LamelloPropPage, hmqt::CLSID_HmStockColorPage, hmqt::CLSID_HmStockFontPage};
  return S_OK;
}

// Both answers are success codes, so a caller has to compare with S_OK; SUCCEEDED would be true
// for an unmodified control too.
HRESULT CLamelloCtrl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// ------------------------------------------------------------- helpers

void CLamelloCtrl::SetModified() {
  dirty_ = true;
  // Properties may be set before a host has attached its site, so the notification is optional
  // while the flag is always set.
  if (site_ != nullptr) site_->OnModified();
}

void CLamelloCtrl::Recalculate() {
  model_.Invalidate();
  // New input may succeed where the old failed, so a corner run is allowed again.
  cornerFailed_ = false;
}

void CLamelloCtrl::Redraw() {
  // Only schedules a paint: several calls in a row are merged by Qt, and nothing is drawn before
  // control returns to the event loop.
  if (view_ != nullptr) view_->update();
}

// Switching a kind off is no request for another one, so FALSE leaves the diagram alone. Switching
// on clears an earlier corner failure, which makes choosing the corner again a retry.
bool CLamelloCtrl::SelectKind(BOOL on, int kind) {
  if (!on) return false;
  cornerFailed_ = false;
  return model_.SetDrawingType(kind);
}

// Valid indexes run from 0 to the layer count less one: with three layers, 2 gives the last record
// and 3 logs the text and gives null. The pointer leads into model_.layers, so use it before the
// layers are resized.
CLayerRecord* CLamelloCtrl::Record(SHORT index, const char* text) {
  // A negative index would read before the array: out of range as well.
  if (index < 0 || static_cast<std::size_t>(index) >= model_.layers.size()) {
    log(zel::LEVEL_ERROR, text);
    return nullptr;
  }
  return &model_.layers[static_cast<std::size_t>(index)];
}

void CLamelloCtrl::EnsureCorner() {
  // While a run is in progress this returns at once, so a relaxation is never started inside
  // another.
  if (model_.DrawingType() != CDrawing::KIND_CORNER || running_) return;
  // The order matters: the model is brought up to date first, and only then is its corner field
  // judged. A field that is ready is kept, so repeated result reads do not relax again.
  if (!model_.CalculateWhenNeeded() || CDiagramRenderer::CornerReady(model_)) return;
  // Null means no progress display. A failure is remembered so that a following Paint fills white
  // instead of queueing the same run.
  if (!model_.CalculateCorner(nullptr)) cornerFailed_ = true;
}

void CLamelloCtrl::QueueCornerRun() {
  // Every paint without a corner field comes through here, so these tests keep it to one pending
  // run. After a failure nothing is queued until new input or a new choice of kind clears the
  // flag.
  if (runQueued_ || running_ || cornerFailed_ || view_ == nullptr) return;
  runQueued_ = true;
  // The run starts from the event loop, never inside the paint; it dies
  // with the widget when that goes first.
  QTimer::singleShot(0, view_.data(), [this] { RunCorner(); });
}

void CLamelloCtrl::RunCorner() {
  runQueued_ = false;
  // Time has passed since the paint that queued this: the host may have chosen another kind,
  // changed the input, or had EnsureCorner finish the field. The redraw then replaces the waiting
  // picture.
  if (model_.DrawingType() != CDrawing::KIND_CORNER || !model_.CalculateWhenNeeded() ||
      CDiagramRenderer::CornerReady(model_)) {
    Redraw();
    return;
  }
  // Straight through: the host's queued calls wait until the run is over.
  running_ = true;
  // Cleared before the run, so that no repaint shows the final percentage of the previous one.
  progress_ = 0;
  ProgressView progress(*this);
  const bool ok = model_.CalculateCorner(&progress);
  // Has to be cleared before the next paint, or Paint would go on drawing the progress bar instead
  // of the result.
  running_ = false;
  if (!ok) cornerFailed_ = true;
  Redraw();
}

void CLamelloCtrl::Paint(QPainter& painter, const QRect& rect) {
  // Reached through the repaint in ProgressView. The model is in the middle of a calculation, so
  // only the building picture and the bar are drawn and the model is not touched.
  if (running_) {
    renderer_.DrawBuilding(painter, rect);
    renderer_.DrawProgress(painter, rect, progress_);
    return;
  }
  if (model_.layers.empty()) {
    painter.fillRect(rect, Qt::white);
    return;
  }
  const CDiagramRenderer::Result result = renderer_.Draw(model_, painter, rect);
  // A failed calculation draws nothing; the widget shows its background.
  if (result == CDiagramRenderer::Result::Nothing) painter.fillRect(rect, Qt::white);
  // Only a missing corner field goes further. The failure test breaks what would otherwise be a
  // circle: paint, failed run, redraw, paint again.
  if (result != CDiagramRenderer::Result::NeedsCorner) return;
  if (cornerFailed_)
    painter.fillRect(rect, Qt::white);  // no field to wait for
  else
    QueueCornerRun();
}

void CLamelloCtrl::MouseMoved(QPoint point, QPoint globalPos) {
  (void)globalPos;
  if (view_ == nullptr) return;
  const int kind = model_.DrawingType();
  // Kinds outside the range from winter to corner have no readout, so the normal cursor comes back
  // and no text is built.
  if (kind < CDrawing::KIND_WINTER || kind > CDrawing::KIND_CORNER) {
    view_->unsetCursor();
    return;
  }
  view_->setCursor(Qt::CrossCursor);
  CDataTip* tip = view_->tip();
  QString text;
  if (kind == CDrawing::KIND_CORNER) {
    // During a run, or before one, there is no finished field to read, so a tip left over from
    // earlier is hidden.
    if (running_ || !CDiagramRenderer::CornerReady(model_)) return tip->HideTip();
    const auto node = renderer_.CornerAt(model_, point);
    if (!node || !node->depth) return tip->HideTip();  // outside the wall
    // A node with depth 120 and T 15.5 reads " x: 120 mm, T: 15.5°C ".
    text = QStringLiteral(" x: ") + QString::fromStdString(FormatFixed(*node->depth, 0)) +
           QStringLiteral(" mm, T: ") + QString::fromStdString(FormatFixed(node->T, 1)) +
           QString::fromUtf8("°C ");
  } else {
    // Only the horizontal position counts here: the values are looked up across the wall, and the
    // height of the pointer does not matter.
    const auto values = renderer_.ValuesAt(model_, point.x());
    if (!values) return tip->HideTip();
    // T 12.5, ps 1450 and p 900 read "T: 12.5°C  Sp: 1450Pa  Pp: 900Pa".
    text = QStringLiteral("T: ") + QString::fromStdString(FormatFixed(values->T, 1)) +
           QString::fromUtf8("°C  Sp: ") + QString::fromStdString(FormatFixed(values->ps, 0)) +
           QStringLiteral("Pa  Pp: ") + QString::fromStdString(FormatFixed(values->p, 0)) + QStringLiteral("Pa");
  }
  tip->Show(point, text);
}

QImage CLamelloCtrl::RenderClient() {
  // A null image means there is nothing to render; CopyToClipboard and SaveToBitmap both test for
  // it.
  if (view_ == nullptr || view_->width() <= 0 || view_->height() <= 0) return {};
  // Must come before Paint, which would otherwise put the waiting picture into the image and queue
  // a run.
  EnsureCorner();
  QImage image(view_->size(), QImage::Format_RGB32);
  // A new QImage has undefined pixels, so it is filled before anything is drawn.
  image.fill(Qt::white);
  QPainter painter(&image);
  Paint(painter, image.rect());
  return image;
}

// ----------------------------------------------------------- properties

HRESULT CLamelloCtrl::get_ShowToolTip(BOOL* pVal) { return Out(pVal, showToolTip_); }
HRESULT CLamelloCtrl::put_ShowToolTip(BOOL newVal) {
  showToolTip_ = newVal;
  SetModified();
  return S_OK;
}
HRESULT CLamelloCtrl::get_ToolTipText(BSTR* pVal) { return Out(pVal, toolTipText_); }
HRESULT CLamelloCtrl::put_ToolTipText(BSTR newVal) {
  toolTipText_ = In(newVal);
  SetModified();
  return S_OK;
}
HRESULT CLamelloCtrl::get_UsePopupHelp(SHORT* pVal) { return Out(pVal, usePopupHelp_); }
HRESULT CLamelloCtrl::put_UsePopupHelp(SHORT newVal) {
  usePopupHelp_ = newVal;
  SetModified();
  return S_OK;
}

// This switch and those for winter, summer, Glaser and corner are views of the one drawing type,
// so at most one of them reads TRUE. Once the model accepts winter, this one reads FALSE without
// having been put.
HRESULT CLamelloCtrl::get_NotDrawSteamDiffusion(BOOL* pVal) {
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_LAYERS);
}
HRESULT CLamelloCtrl::put_NotDrawSteamDiffusion(BOOL newVal) {
  SelectKind(newVal, CDrawing::KIND_LAYERS);
  Redraw();
  return S_OK;
}
HRESULT CLamelloCtrl::get_WinterDrawSteamDiffusion(BOOL* pVal) {
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_WINTER);
}
HRESULT CLamelloCtrl::put_WinterDrawSteamDiffusion(BOOL newVal) {
  SelectKind(newVal, CDrawing::KIND_WINTER);
  Redraw();
  return S_OK;
}
HRESULT CLamelloCtrl::get_SummerDrawSteamDiffusion(BOOL* pVal) {
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_SUMMER);
}
// The refusal is not reported, since the put answers S_OK either way; a host finds out by reading
// the property back.
HRESULT CLamelloCtrl::put_SummerDrawSteamDiffusion(BOOL newVal) {
  SelectKind(newVal, CDrawing::KIND_SUMMER);  // refused by the model
  Redraw();
  return S_OK;
}
HRESULT CLamelloCtrl::get_DrawGlaser(BOOL* pVal) { return Out(pVal, model_.DrawingType() == CDrawing::KIND_GLASER); }
HRESULT CLamelloCtrl::put_DrawGlaser(BOOL newVal) {
  SelectKind(newVal, CDrawing::KIND_GLASER);
  SetModified();
  return S_OK;
}
HRESULT CLamelloCtrl::get_CornerTemperature(BOOL* pVal) {
  return Out(pVal, model_.DrawingType() == CDrawing::KIND_CORNER);
}
// Choosing the corner does not relax it. That waits for the next paint or for the first result
// read, such as get_State.
HRESULT CLamelloCtrl::put_CornerTemperature(BOOL newVal) {
  SelectKind(newVal, CDrawing::KIND_CORNER);
  SetModified();
  return S_OK;
}

HRESULT CLamelloCtrl::get_Size(SHORT* pVal) {
  return Out(pVal, LayerCount(model_));
}
HRESULT CLamelloCtrl::put_Size(SHORT newVal) {
  // The host sees S_OK and the model stays unchanged; the log entry is the only trace. Zero passes
  // this test.
  if (newVal < 0) {
    log(zel::LEVEL_ERROR, "CLamelloCtrl::SetSize - a negative number of layers is not allowed");
    return S_OK;
  }
  model_.SetSize(newVal);
  Recalculate();
  SetModified();
  Redraw();
  return S_OK;
}

// The climate values: stored, recalculating, modified.
#define LAMELLO_CLIMATE_ACCESSORS(name, type, field)                          \
  HRESULT CLamelloCtrl::get_##name(type* pVal) { return Out(pVal, model_.field); } \
  HRESULT CLamelloCtrl::put_##name(type newVal) {                             \
    model_.field = newVal;                                                    \
    Recalculate();                                                            \
    SetModified();                                                            \
    return S_OK;                                                              \
  }
// The list macro supplies name, type and model field for each entry, and each becomes a get and a
// put. The puts do not repaint by themselves.
LAMELLO_CLIMATE_FIELDS(LAMELLO_CLIMATE_ACCESSORS)
#undef LAMELLO_CLIMATE_ACCESSORS

// The page offsets: Top and Right mark the control modified, Left and
// Bottom do not.
#define LAMELLO_OFFSET(name, field, modified)                                  \
  HRESULT CLamelloCtrl::get_##name(SHORT* pVal) { return Out(pVal, model_.field); } \
  HRESULT CLamelloCtrl::put_##name(SHORT newVal) {                             \
    model_.field = newVal;                                                     \
    if (modified) SetModified();                                               \
    return S_OK;                                                               \
  }
LAMELLO_OFFSET(Top, top, true)
LAMELLO_OFFSET(Right, right, true)
LAMELLO_OFFSET(Left, left, false)
LAMELLO_OFFSET(Bottom, bottom, false)
#undef LAMELLO_OFFSET

HRESULT CLamelloCtrl::get_Direction(SHORT* pVal) { return Out(pVal, model_.direction); }
HRESULT CLamelloCtrl::put_Direction(SHORT newVal) {
  // 0 horizontal, 1 upward, 2 downward heat flow.
  if (newVal < 3 && model_.direction >= 0) model_.direction = newVal;
  return S_OK;
}

HRESULT CLamelloCtrl::get_Color(BOOL* pVal) { return Out(pVal, model_.colorSwitch ? TRUE : FALSE); }
HRESULT CLamelloCtrl::put_Color(BOOL newVal) {
  // Any nonzero value switches on, so a put of -1 is read back as TRUE, which is 1.
  model_.colorSwitch = newVal != FALSE;
  SetModified();
  return S_OK;
}

// Results: State and AnalyseText give the corner verdict while the corner
// diagram is chosen.
HRESULT CLamelloCtrl::get_State(SHORT* pVal) {
  // Tested before EnsureCorner, so a call that cannot deliver a result does not pay for a
  // relaxation.
  if (pVal == nullptr) return E_POINTER;
  // Does nothing unless the corner diagram is chosen, so for the other kinds the state is answered
  // without a relaxation.
  EnsureCorner();
  *pVal = static_cast<SHORT>(model_.State());
  return S_OK;
}
HRESULT CLamelloCtrl::get_AnalyseText(BSTR* pVal) {
  if (pVal == nullptr) return E_POINTER;
  EnsureCorner();
  return Out(pVal, model_.AnalyseText());
}
// When the model cannot format its data the host gets an empty string and no error.
HRESULT CLamelloCtrl::get_FormatedLayerData(BSTR* pVal) {
  zel::DString text;
  return Out(pVal, model_.GetFormatedLayerData(text) ? text.getstr() : std::string());
}
// Accepted and ignored, unlike the read-only members further down, which answer an error to a put.
HRESULT CLamelloCtrl::put_FormatedLayerData(BSTR) { return S_OK; }
HRESULT CLamelloCtrl::get_CornerTemperatureValue(DOUBLE* pVal) {
  if (pVal == nullptr) return E_POINTER;
  // The field is relaxed only while the corner kind is chosen; under another kind the value is
  // whatever the model holds.
  EnsureCorner();
  *pVal = model_.CornerTemperatureValue();
  return S_OK;
}
HRESULT CLamelloCtrl::get_CornerCondensationHumidity(DOUBLE* pVal) {
  return Out(pVal, model_.GetCornerCondensationHumidity());
}
HRESULT CLamelloCtrl::get_CondensationHumidity(DOUBLE* pVal) { return Out(pVal, model_.GetCondensationHumidity()); }
HRESULT CLamelloCtrl::get_Evaporated(DOUBLE* pVal) { return Out(pVal, model_.Evaporated()); }
HRESULT CLamelloCtrl::get_DewInWall(DOUBLE* pVal) { return Out(pVal, model_.DewInWall()); }

// Read-only members refuse a put.
HRESULT CLamelloCtrl::put_State(SHORT) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CLamelloCtrl::put_AnalyseText(BSTR) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CLamelloCtrl::put_CornerTemperatureValue(DOUBLE) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CLamelloCtrl::put_CornerCondensationHumidity(DOUBLE) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CLamelloCtrl::put_CondensationHumidity(DOUBLE) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CLamelloCtrl::put_Evaporated(DOUBLE) { return CTL_E_SETNOTSUPPORTED; }
HRESULT CLamelloCtrl::put_DewInWall(DOUBLE) { return CTL_E_SETNOTSUPPORTED; }

// Stock properties.
HRESULT CLamelloCtrl::get_BackColor(OLE_COLOR* pVal) { return Out(pVal, backColor_); }
HRESULT CLamelloCtrl::put_BackColor(OLE_COLOR newVal) {
  backColor_ = newVal;
  SetModified();
  Redraw();
  return S_OK;
}
HRESULT CLamelloCtrl::get_BorderStyle(SHORT* pVal) { return Out(pVal, borderStyle_); }
HRESULT CLamelloCtrl::put_BorderStyle(SHORT newVal) {
  borderStyle_ = newVal;
  SetModified();
  Redraw();
  return S_OK;
}
HRESULT CLamelloCtrl::get_Caption(BSTR* pVal) { return Out(pVal, caption_); }
HRESULT CLamelloCtrl::put_Caption(BSTR newVal) {
  caption_ = In(newVal);
  SetModified();
  Redraw();
  return S_OK;
}

// ------------------------------------------------------ indexed members

// Get and put of one record field; puts of every field but Name
// recalculate.
#define LAMELLO_RECORD(name, type, field, getText, setText, recalculates) \
  HRESULT CLamelloCtrl::get_##name(SHORT index, type* pRetVal) {           \
    if (pRetVal == nullptr) return E_POINTER;                              \
    const CLayerRecord* r = Record(index, getText);                        \
    *pRetVal = r != nullptr ? static_cast<type>(r->field) : type{};        \
    return S_OK;                                                           \
  }                                                                        \
  HRESULT CLamelloCtrl::put_##name(SHORT index, type newValue) {           \
    if (CLayerRecord* r = Record(index, setText)) {                        \
      r->field = newValue;                                                 \
      if (recalculates) Recalculate();                                     \
    }                                                                      \
    return S_OK;                                                           \
  }
// An index out of range is no error to the host: the get logs and answers zero, the put logs and
// changes nothing, and both return S_OK. Only a put that found its record invalidates the results.
LAMELLO_RECORD(Kind, SHORT, kind, "CLamelloCtrl::GetKind - index out of range",
               "CLamelloCtrl::SetKind - index out of range", true)
LAMELLO_RECORD(Lambda, DOUBLE, lambda, "CLamelloCtrl::GetLambda - index out of range",
               "CLamelloCtrl::SetLamda - index out of range", true)
LAMELLO_RECORD(Mue, DOUBLE, mue1, "CLamelloCtrl::GetMue - index out of range",
               "CLamelloCtrl::SetMue - index out of range", true)
LAMELLO_RECORD(Mue2, DOUBLE, mue2, "CLamelloCtrl::GetMue2 - index out of range",
               "CLamelloCtrl::SetMue2 - index out of range", true)
LAMELLO_RECORD(Thickness, DOUBLE, d, "CLamelloCtrl::GetThickness - index out of range",
               "CLamelloCtrl::SetThickness - index out of range", true)
LAMELLO_RECORD(Sd, DOUBLE, Sd, "CLamelloCtrl::GetSd- index out of range",
               "CLamelloCtrl::SetSd - index out of range", true)
#undef LAMELLO_RECORD

HRESULT CLamelloCtrl::get_Name(SHORT index, BSTR* pRetVal) {
  // Serves twice: it is logged, and for a bad index it is also returned as the name, so the host
  // sees the message in place of a layer name.
  static const char* const kText = "CLamelloCtrl::GetName - index out of range";
  const CLayerRecord* r = Record(index, kText);
  return Out(pRetVal, r != nullptr ? r->name : std::string(kText));
}
HRESULT CLamelloCtrl::put_Name(SHORT index, BSTR lpszNewValue) {
  if (CLayerRecord* r = Record(index, "CLamelloCtrl::SetName - index out of range")) r->name = In(lpszNewValue);
  return S_OK;
}

// A negative index reads record 0 and sets every record.
HRESULT CLamelloCtrl::get_HybridElement(SHORT index, BOOL* pRetVal) {
  return Out(pRetVal, GetHybrid(model_, index, "CLamelloCtrl::GetHybridElement"));
}
HRESULT CLamelloCtrl::put_HybridElement(SHORT index, BOOL bNewValue) {
  SetHybrid(model_, index, bNewValue != FALSE, "CLamelloCtrl::SetHybridElement");
  return S_OK;
}

// -------------------------------------------------------------- output

HRESULT CLamelloCtrl::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Dampf Diffusion"));
  printer.setFromTo(1, 1);
  // Cancelling the dialog is a normal outcome, hence S_OK.
  if (!hmqt::RunPrintDialog(view_.data(), printer)) return S_OK;
  // Placed after the dialog, so a cancelled print costs no relaxation, and before Paint, which
  // would otherwise print the waiting picture.
  EnsureCorner();
  QPainter painter;
  if (!painter.begin(&printer)) {
    hmqt::ShowMessage(view_.data(), "Lamello", "Der Druckauftrag konnte nicht gestartet werden.",
                      QMessageBox::Warning);
    return S_OK;
  }
  // 300 x 300 units on a quarter of the page (isotropic), moved by the
  // page offsets in millimetres (one millimetre: the page height / 297).
  const double scale = std::min(printer.width() / 4.0, printer.height() / 4.0) / 300.0;
  // Whole device dots per millimetre: a page 6600 dots high gives 22, so a left offset of 10 moves
  // the diagram 220 dots.
  const int mm = printer.height() / 297;
  // Moved before scaling, so the offsets count in device dots. On a page of 4800 by 6600 dots the
  // scale is 1200 / 300 = 4, and after it one diagram unit covers 4 dots.
  painter.translate(model_.left * mm, model_.top * mm);
  painter.scale(scale, scale);
  // Printing works without a widget; the diagram is then laid out in 600 by 400 units.
  const QRect client = view_ != nullptr ? view_->rect() : QRect(0, 0, 600, 400);
  painter.setPen(Qt::black);
  // Drawn before the clip is set, because the frame lies outside the client area and would be cut
  // away. QRect's right and bottom are inclusive, so a 600 by 400 client gives a frame from (-2,
  // -2) to (603, 403).
  painter.drawRect(QRect(QPoint(client.left() - 2, client.top() - 2), QPoint(client.right() + 4, client.bottom() + 4)));
  painter.setClipRect(client);
  Paint(painter, client);
  painter.end();
  return S_OK;
}

HRESULT CLamelloCtrl::CopyToClipboard() {
  const QImage image = RenderClient();
  // Without a picture the clipboard keeps its present content.
  if (image.isNull()) return S_OK;
  QGuiApplication::clipboard()->setImage(image);
  return S_OK;
}

// The file is replaced whole (temporary name, then renamed), so a longer
// old file leaves nothing behind; a failure answers FALSE.
HRESULT CLamelloCtrl::SaveToBitmap(BSTR path, BOOL* pRetVal) {
  BOOL ok = FALSE;
  const QImage image = RenderClient();
  if (image.isNull()) {
    log(zel::LEVEL_ERROR, "CDrawWallCtrl::SaveToBitmap - can't convert the bitmap to a DIB");
  } else if (!hmqt::WriteBmp(image, In(path))) {
    log(zel::LEVEL_ERROR, "CDrawWallCtrl::SaveToBitmap - can't write the file " + In(path));
  } else {
    ok = TRUE;
  }
  // The result is optional, but it is the only sign of failure for the caller, as the HRESULT is
  // S_OK in every case.
  if (pRetVal != nullptr) *pRetVal = ok;
  return S_OK;
}

HRESULT CLamelloCtrl::AboutBox() {
  ShowLamelloAbout(view_.data());
  return S_OK;
}

}  // namespace lamello
