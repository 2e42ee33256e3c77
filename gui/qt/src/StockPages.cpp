/*
 * Builds the colour and font property pages and hands them out as IHmPropertyPage pointers. A page
 * supplies its title and three steps to PropertyPageImpl: BuildPage makes the widgets, Fill loads
 * them from the object, Store writes them back. BuildPage probes the object with ReadProperty and
 * makes a widget only where the property can be read; Fill and Store skip the rest, so BuildPage
 * has to come first. In between, edits live in the widgets or rows and are only announced through
 * MarkDirty.
 */
#include "src/StockPages.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>


#include "com/object.h"
#include "hmqt/PropertyPageBase.h"
#include "hmqt/Runners.h"

namespace hmqt {

namespace {

// The stock pages are plain objects of this library (no class factory).
template <class Page>
class StockPage : public com::ComObjectRoot, public Page {
 public:
  using Interfaces = com::InterfaceMap<IHmPropertyPage>;
  static constexpr bool Aggregatable = false;
};

template <class Page>
HRESULT Make(IHmPropertyPage** page) {
  // The out pointer is cleared before anything can fail, so a caller that gets an error finds null
  // there.
  if (page == nullptr) return E_POINTER;
  *page = nullptr;
  com::ComObject<StockPage<Page>>* p = nullptr;
  const HRESULT h = com::ComObject<StockPage<Page>>::CreateInstance(&p);
  if (FAILED(h)) return h;
  // This reference belongs to the caller, who has to release it.
  p->AddRef();
  *page = p;
  return S_OK;
}

// The lowest byte is red: 0x000080FF gives red 255, green 128, blue 0 and so "#ff8000".
QString ColourName(unsigned long c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF).name();
}

// Colour properties: one button per property the object has; the button
// shows the colour and opens the colour chooser.
class ColorPage : public PropertyPageImpl {
 protected:
  std::string Title() const override { return "Farbe"; }

  QWidget* BuildPage(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* form = new QFormLayout(page);
    for (Row& row : rows_) {
      com::Variant probe;
      // Settled once here; Fill and Store rely on it, since an absent row has no button.
      row.present = ReadProperty(row.name, VT_I4, probe);
      if (!row.present) continue;
      row.button = new QPushButton(page);
      row.button->setObjectName(row.name);
      form->addRow(QString::fromUtf8(row.label), row.button);
      // The lambda may hold the row by reference because rows_ is a member array whose elements
      // never move. With the page widget as context, the connection ends when that widget is
      // destroyed.
      QObject::connect(row.button, &QPushButton::clicked, page, [this, &row] {
        if (auto chosen = ChooseColor(widget(), row.value)) {
          row.value = *chosen;
          Show(row);
          MarkDirty();
        }
      });
    }
    return page;
  }

  void Fill() override {
    for (Row& row : rows_) {
      com::Variant v;
      // A property that cannot be read this time leaves the row's earlier value and button as they
      // are.
      if (!row.present || !ReadProperty(row.name, VT_I4, v)) continue;
      row.value = static_cast<unsigned long>(v.lVal);
      Show(row);
    }
  }

  // A failed write does not stop the others; the first failure is what the caller gets.
  HRESULT Store() override {
    HRESULT result = S_OK;
    for (const Row& row : rows_) {
      if (!row.present) continue;
      const HRESULT h = WriteProperty(row.name, com::Variant(static_cast<LONG>(row.value)));
      if (FAILED(h) && SUCCEEDED(result)) result = h;
    }
    return result;
  }

 private:
  struct Row {
    const char* name;
    const char* label;
    bool present = false;
    unsigned long value = 0;
    // Owned by the page widget as its Qt parent, so it is not deleted here.
    QPushButton* button = nullptr;
  };
  static void Show(Row& row) {
    row.button->setText(ColourName(row.value));
    row.button->setStyleSheet("background-color: " + ColourName(row.value));
  }
  Row rows_[2] = {{"BackColor", "Hintergrund"}, {"ForeColor", "Vordergrund"}};
};

// Font properties: name, size, bold, italic, as far as the object has them.
class FontPage : public PropertyPageImpl {
 protected:
  std::string Title() const override { return "Schriftart"; }

  QWidget* BuildPage(QWidget* parent) override {
    auto* page = new QWidget(parent);
    auto* form = new QFormLayout(page);
    com::Variant probe;
    if (ReadProperty("FontName", VT_BSTR, probe)) {
      name_ = new QFontComboBox(page);
      form->addRow(QStringLiteral("Schriftart"), name_);
      QObject::connect(name_, &QFontComboBox::currentFontChanged, page, [this] { MarkDirty(); });
    }
    if (ReadProperty("FontSize", VT_I4, probe)) {
      size_ = new QSpinBox(page);
      // The spin box clamps to this range: a size of 600 read by Fill shows as 512.
      size_->setRange(1, 512);
      form->addRow(QStringLiteral("Größe"), size_);
      QObject::connect(size_, &QSpinBox::valueChanged, page, [this] { MarkDirty(); });
    }
    for (Flag& f : flags_) {
      if (!ReadProperty(f.name, VT_BOOL, probe)) continue;
      f.box = new QCheckBox(QString::fromUtf8(f.label), page);
      form->addRow(f.box);
      QObject::connect(f.box, &QCheckBox::toggled, page, [this] { MarkDirty(); });
    }
    return page;
  }

  void Fill() override {
    com::Variant v;
    if (name_ != nullptr && ReadProperty("FontName", VT_BSTR, v))
      name_->setCurrentFont(QFont(QString::fromStdString(com::BstrToUtf8(v.bstrVal))));
    if (size_ != nullptr && ReadProperty("FontSize", VT_I4, v)) size_->setValue(v.lVal);
    // Compared with VARIANT_FALSE because a true VARIANT_BOOL is -1, not 1.
    for (Flag& f : flags_)
      if (f.box != nullptr && ReadProperty(f.name, VT_BOOL, v))
        f.box->setChecked(v.boolVal != VARIANT_FALSE);
  }

  HRESULT Store() override {
    HRESULT result = S_OK;
    // Remembers the first failure only: if the name fails and the size succeeds, the name's error
    // is returned, and the flags are still written.
    auto keep = [&result](HRESULT h) {
      if (FAILED(h) && SUCCEEDED(result)) result = h;
    };
    // Only the family is taken from the combo box; size and flags are properties of their own.
    if (name_ != nullptr)
      keep(WriteProperty("FontName", com::Variant(name_->currentFont().family().toStdString())));
    if (size_ != nullptr) keep(WriteProperty("FontSize", com::Variant(static_cast<LONG>(size_->value()))));
    for (const Flag& f : flags_)
      if (f.box != nullptr) keep(WriteProperty(f.name, com::Variant(f.box->isChecked())));
    return result;
  }

 private:
  struct Flag {
    const char* name;
    const char* label;
    QCheckBox* box = nullptr;
  };
  // Null means the object has no such property; Fill and Store test for it.
  QFontComboBox* name_ = nullptr;
  QSpinBox* size_ = nullptr;
  Flag flags_[2] = {{"FontBold", "Fett"}, {"FontItalic", "Kursiv"}};
};

}  // namespace

HRESULT CreateStockColorPage(IHmPropertyPage** page) { return Make<ColorPage>(page); }
HRESULT CreateStockFontPage(IHmPropertyPage** page) { return Make<FontPage>(page); }

}  // namespace hmqt
