/*
 * Lets the user assign a bitmap to each of 14 material groups and previews it. OnInitDialog reads
 * one path per group from the application profile into m_assignments, the working copy for the
 * rest of the dialog. Selecting a group copies its path to m_strFile, UpdateBitmap loads that file
 * into m_image, and the event filter paints the image into the group box. A chosen file changes
 * m_assignments at once but reaches the profile when accept runs, so cancelling keeps the stored
 * settings.
 */
#include "layers/CTextureConfigDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "corelet/CMathUtility.h"
#include "guikit/AppProfile.h"
#include "guikit/CFilePath.h"
#include "guikit/CZelComboBox.h"
#include "hmqt/Runners.h"
#include "layers/DialogSupport.h"

using guikit::AppFileFolder;
using guikit::AppProfile;
using guikit::CResizeDialog;
using guikit::CZelComboBox;
using guikit::GetDirectoryPart;

namespace {
constexpr const char* kSection = "TextureConfig";
constexpr int kTopGap = 6;  // the preview starts below the group's frame line
}  // namespace

// The position of an entry is also the display type index OnInitDialog passes to
// GetDisplayTypeText, so the order must match those texts. The key serves both as list key and as
// profile key; renaming one loses the path a user has stored under it.
const CTextureConfigDlg::Group CTextureConfigDlg::kGroups[14] = {
    {"UNDEFINED", "/undefined.bmp"},
    {"TRAPPING", "/1_Putz/Putz_cremeweiß_1.bmp"},
    {"ISOLATION", "/2_Dämmstoff/Dämmstoff_Glaswolle_1.bmp"},
    {"BRICK", "/3_Ziegel (Mauerwerk)/Ziegel_Mauer_klassisch.bmp"},
    {"CONCRETE", "/4_Beton/Beton_Porenleichtbeton.bmp"},
    {"MWOOD", "/5_Bauholz/Holz_Fichte.bmp"},
    {"AIR", "/6_Hohlraum/Hohlraum_Luft.bmp"},
    {"SYNTHETIC", "/7_Kunststoff/Kunststoff_Folie.bmp"},
    {"CEMENT", "/8_Gipsbauplatten/GKB+GFP.bmp"},
    {"HERBALISOLATION", "/9_Dämmstoff (Pflanzliche, tierische)/Dämmstoff_Baumwolle.bmp"},
    {"TIMBERPRODUCT", "/10_Holzwerkstoffe/Platte_OSB geschliffen.bmp"},
    {"ROOFTILE", "/11_Dachziegel,-steine/Ziegel_Dach_ ziegelrot_1.bmp"},
    {"WOODSHINGLE", "/12_Holzschindeln/Holz_Schindl_1.bmp"},
    {"FLOORING", "/13_Bodenbeläge/Kunststoff_Bodenbelag.bmp"}};

CTextureConfigDlg::CTextureConfigDlg(const std::string& programFolder, QWidget* parent)
    : CResizeDialog(1157, parent), programFolder_(programFolder) {
  setWindowTitle("Standardeinstellungen Texturen");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Materialgruppe:", this), 0, 0);
  auto* groups = new CZelComboBox(this);
  groups->setObjectName("1006");
  grid->addWidget(groups, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Datei:", this), 1, 0);
  auto* file = new QLineEdit(this);
  file->setObjectName("1010");
  file->setReadOnly(true);
  file->setMinimumWidth(320);
  grid->addWidget(file, 1, 1);
  auto* choose = new QPushButton("...", this);
  choose->setObjectName("1011");
  choose->setFixedWidth(32);
  grid->addWidget(choose, 1, 2);
  previewArea_ = new QGroupBox(this);
  previewArea_->setObjectName("556");
  previewArea_->setMinimumSize(140, 120);
  previewArea_->installEventFilter(this);
  auto* note = new QLabel("Texturen sollten als BMP mit einer Auflösung von 96 x 96 Pixel verwendet werden.", this);
  note->setWordWrap(true);
  // The layout gives a wrapped text no more height as the dialog narrows:
  // the note keeps a width at which its lines are known to fit.
  note->setMinimumWidth(360);
  note->setMinimumHeight(note->heightForWidth(360));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(previewArea_, 1);
  layout->addWidget(note);
  layout->addWidget(merulin::OkCancelButtons(this));
  connect(groups, &QComboBox::currentIndexChanged, this, [this] { OnSelchangeGroup(); });
  connect(choose, &QPushButton::clicked, this, [this] { OnChooseFile(); });
  resize(460, 320);
}

// No separator is inserted, so programFolder_ has to end with one. The file names in kGroups start
// with a slash and can be appended directly.
std::string CTextureConfigDlg::TextureFolder() const { return programFolder_ + "system/texture"; }
// The controls are found by the object names the constructor sets; changing a name there makes
// this lookup return null.
CZelComboBox* CTextureConfigDlg::GroupList() const { return findChild<CZelComboBox*>("1006"); }
QLineEdit* CTextureConfigDlg::FileField() const { return findChild<QLineEdit*>("1010"); }

void CTextureConfigDlg::OnInitDialog() {
  CResizeDialog::OnInitDialog();
  const hmqt::Profile profile = AppProfile();
  m_assignments.clear();
  // The shipped picture is handed over as the default for a group that has no entry in the
  // profile.
  for (const Group& g : kGroups)
    m_assignments.emplace_back(
        g.key, QString::fromStdString(profile.GetString(kSection, g.key, TextureFolder() + g.file)));
  CZelComboBox* list = GroupList();
  // Filling the list would otherwise emit currentIndexChanged and run OnSelchangeGroup on a
  // half-built list. The handler is therefore called once by hand at the end.
  const QSignalBlocker quiet(list);
  list->ResetContent();
  for (int i = 0; i < 14; ++i) list->AddItem(GetDisplayTypeText(i), kGroups[i].key);
  list->setCurrentIndex(0);
  OnSelchangeGroup();
}

void CTextureConfigDlg::OnSelchangeGroup() {
  GroupList()->GetCurKey(m_strGroup);
  for (const auto& [key, path] : m_assignments)
    if (key == m_strGroup) m_strFile = path;
  UpdateBitmap();
}

// Brings image and file field in line with m_strFile. An empty path clears the image, a path
// without a file is logged and leaves the preview untouched, and an unreadable file gives a null
// image, for which the event filter paints nothing.
void CTextureConfigDlg::UpdateBitmap() {
  if (m_strFile.isEmpty()) {
    m_image = QImage();
  } else if (!QFileInfo(m_strFile).isFile()) {
    merulin::Log(4, "CTextureConfigDlg::UpdateBitmap - bitmap not found: " + m_strFile.toStdString());
    return;
  } else {
    // The format is found from the content.
    QImageReader reader(m_strFile);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
      merulin::Log(3, "CTextureConfigDlg::UpdateBitmap - error showing bitmap");
    m_image = image;
  }
  previewArea_->update();
  FileField()->setText(m_strFile);
}

bool CTextureConfigDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == previewArea_ && event->type() == QEvent::Paint && m_image.width() > 0 && m_image.height() > 0) {
    // The filter is taken off while the box paints its own frame; otherwise sendEvent would come
    // straight back here and recurse without end.
    previewArea_->removeEventFilter(this);
    QCoreApplication::sendEvent(previewArea_, event);  // the frame first
    previewArea_->installEventFilter(this);
    QPainter p(previewArea_);
    const int W = previewArea_->width(), H = previewArea_->height();
    const int w = m_image.width(), h = m_image.height();
    const int dx = w < W ? static_cast<int>(zel::CMathUtility::RoundValue((W - w) * 0.5f)) : 0;
    // Centres the image below the frame line. With a box of 140 x 120 and an image of 96 x 96, dx
    // is 22 and dy is (120 - 6 - 96) / 2 = 9, so drawing starts at y = 15. An image too large for
    // the box starts at 0 and is cut off at the right or bottom.
    const int dy = h < H - kTopGap ? static_cast<int>(zel::CMathUtility::RoundValue((H - kTopGap - h) * 0.5f)) : 0;
    p.drawImage(QPoint(dx, dy + kTopGap), m_image);
    // The event counts as handled: passing it on would paint the box again over the image.
    return true;
  }
  return CResizeDialog::eventFilter(watched, event);
}

void CTextureConfigDlg::OnChooseFile() {
  hmqt::FileChoice choice;
  choice.mode = hmqt::FileChoice::Mode::Open;
  choice.caption = "Öffnen";
  choice.filter = "Bitmap (*.bmp)";
  choice.name = "*.bmp";
  if (!m_strFile.isEmpty()) choice.folder = GetDirectoryPart(m_strFile.toStdString());
  const std::optional<std::string> chosen = hmqt::ChooseFile(this, choice, AppFileFolder("Textures"));
  if (!chosen) return;
  m_strFile = QString::fromStdString(*chosen);
  // Kept per group, so switching to another group and back shows the new choice again.
  for (auto& [key, path] : m_assignments)
    if (key == m_strGroup) path = m_strFile;
  UpdateBitmap();
}

// Writes the paths of all groups, including those still at their default, which from then on are
// explicit profile entries.
void CTextureConfigDlg::accept() {
  hmqt::Profile profile = AppProfile();
  for (const auto& [key, path] : m_assignments)
    profile.SetString(kSection, key.toStdString(), path.toStdString());
  CResizeDialog::accept();
}
