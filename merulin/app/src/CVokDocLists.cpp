// The document's shared services: the address book, the texture and
// template lists and the condensation verdict.
#include <cmath>

#include "AppSupport.h"

#include "app/CVokApp.h"
#include "app/CVokDoc.h"
#include "com/Bstr.h"
#include "com/ComPtr.h"
#include "com/Variant.h"
#include "com/coapi.h"
#include "corelet/CFileUtility.h"
#include "corelet/CMonitor.h"
#include "corelet/CSortStringArray.h"
#include "corelet/SharedFileRead.h"
#include "guikit/AppProfile.h"
#include "hmqt/EntryFileMerge.h"
#include "hmqt/FileErrors.h"
#include "hmqt/UserDataFolder.h"
#include "lamello/CDIN4108.h"

using guikit::AppProfile;

using merulin_app::Check;
using merulin_app::ComError;
using merulin_app::Flag;
using merulin_app::Log;
using merulin_app::Long;
using merulin_app::Need;

namespace {

// The "Adressbook" setting is compared with these two strings as plain text, so a stored id
// matches only in exactly this spelling, letter case included.
constexpr const char* kKontakta = "93A41C96-1822-4CFE-AB43-87588D63C886";
constexpr const char* kPostelle = "24B62CD4-E885-4c26-B90B-E32C7B8FB344";

// A member of a dispatch interface by name (the address book's interface
// belongs to its own server).
HRESULT CallByName(IDispatch* object, const char* name, WORD flags, std::vector<VARIANT> args, VARIANT* result) {
  // A name the object does not know returns its failure code before Invoke, with result untouched.
  // The vectors hold plain VARIANT copies that nothing here clears: what they point to stays the
  // caller's and must live until the call returns.
  com::Bstr member(name);
  LPOLESTR names[] = {member.get()};
  DISPID id = 0;
  HRESULT h = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(h)) return h;
  // DISPPARAMS expects the last argument first, so callers list theirs in natural order and they
  // are turned round here.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

// The property may arrive in another numeric type; dblVal is only read after the conversion in
// place to VT_R8.
double GetDouble(IDispatch* object, DISPID id) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  com::Variant value;
  Check(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr));
  Check(VariantChangeType(&value, &value, 0, VT_R8));
  return value.dblVal;
}

}  // namespace

// Returns the address book with a reference added for the caller, who must release it, or nullptr
// when it cannot be created. The object is kept between calls and replaced only when the setting
// names another id. A book that was created but could not open its file is still returned.
IDispatch* CVokDoc::GetAdressManager() {
  const std::string id = AppProfile().GetString("UserSettings", "Adressbook", kKontakta);
  const std::string folder =
      hmqt::UserDataFolder(host_.programFolder ? host_.programFolder() : std::string()) + "config";
  // After a failed creation addressBook_ stays null, so the next call tries again even if the id
  // is unchanged.
  if (!addressBook_ || addressBookId_ != id) {
    if (addressBook_) addressBook_->Release();
    addressBook_ = nullptr;
    CLSID clsid{};
    std::string classId = "{";
    // Any setting other than kPostelle creates the kKontakta class and, below, uses
    // addressbook.cfg.
    classId += id == kPostelle ? "24B62CD4-E885-4C26-B90B-E32C7B8FB344" : kKontakta;
    classId += '}';
    com::GuidFromString(classId, clsid);
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown)))) {
      if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&addressBook_))))
        addressBook_ = nullptr;
      // The IDispatch pointer from QueryInterface carries its own reference, so the first one can
      // go whether or not the query succeeded.
      unknown->Release();
    }
    if (!addressBook_) {
      Log(3, "CVokDoc::GetAdressManager - can not create the address book " + id);
      return nullptr;
    }
    // The book's file in the folder, as the book names it: an existing
    // one is read, a missing one made.
    const std::string file = folder + (id == kPostelle ? "/outlookcache.cfg" : "/addressbook.cfg");
    // Asked before Open, which may make the file; afterwards a book that could not be read could
    // not be told from one that could not be made.
    const bool existed = zel::CFileUtility::existFile(file);
    addressBookUnread_ = false;
    com::Variant opened;
    // Open can fail in two ways, by its HRESULT or by a false result, and both count.
    if (FAILED(CallByName(addressBook_, "Open", DISPATCH_METHOD, {com::Variant(folder)}, &opened)) || !Flag(opened)) {
      Log(4, "CVokDoc::GetAdressManager - problems opening AddressManager with base path: " + folder);
      addressBookUnread_ = true;
      // Told once, with the file and the reason; a book that could not be
      // read gets no sample person written over it.
      if (existed) {
        // Read as the book reads it: no regular file, or above its size
        // limit, is told so.
        std::string text;
        int error = 0;
        const zel::SharedFileRead read = zel::ReadSharedFile(file, text, error);
        // The reason is looked for from the most specific to the most general: the text's own XML
        // problem or the read error, then the last XML read failure, then a fixed sentence, so the
        // message never lacks one.
        std::string reason = read == zel::SharedFileRead::Read ? hmqt::XmlTextProblem(text, "PERSONS")
                                                               : hmqt::SharedFileReadReason(read, error);
        if (reason.empty()) reason = hmqt::LastXmlReadFailureReason(file);
        if (reason.empty()) reason = "ihr Inhalt passt nicht zu einem Adressbuch";
        ShowFailure(hmqt::OpenFailureText("Das Adressbuch", file, reason) +
                    "\n\nDie Adressen daraus fehlen, bis die Datei wieder gelesen werden kann. Speichern Sie im "
                    "Adressbuch, bleibt die Datei, wie sie jetzt ist, daneben als Sicherungskopie erhalten; "
                    "das Adressbuch nennt sie beim Speichern.");
      } else {
        // A folder that cannot be made is told as the master data tell it.
        const std::string folderProblem = hmqt::MissingFolderReason(folder);
        ShowFailure((folderProblem.empty() ? hmqt::SaveFailureText("Das Adressbuch", file)
                                           : hmqt::SaveFailureText("Das Adressbuch", file, folderProblem)) +
                    "\n\nAdressen, die Sie eintragen, können so nicht gespeichert werden.");
      }
    }
  }
  // Stored even when Open failed: later calls with the same id skip the block above, and with it
  // the message, while addressBookUnread_ keeps its value.
  addressBookId_ = id;
  // This runs on every call, not just after creation, so a book found empty later gets the sample
  // person too. Any step that fails on the way to the count leaves the book as it is.
  if (id == kKontakta && !addressBookUnread_) {
    com::Variant persons, count;
    if (SUCCEEDED(CallByName(addressBook_, "Persons", DISPATCH_PROPERTYGET, {}, &persons)) &&
        persons.vt == VT_DISPATCH && persons.pdispVal &&
        SUCCEEDED(CallByName(persons.pdispVal, "Count", DISPATCH_PROPERTYGET, {}, &count)) &&
        SUCCEEDED(VariantChangeType(&count, &count, 0, VT_I4)) && count.lVal == 0) {
      com::Variant person, saved;
      CallByName(addressBook_, "NewPerson", DISPATCH_METHOD,
                 {com::Variant("Name=Mustermann, Max;FirstName=Max;LastName=Mustermann")}, &person);
      CallByName(addressBook_, "Save", DISPATCH_METHOD, {com::Variant(folder)}, &saved);
    }
  }
  // The member keeps its own reference; this one is the caller's.
  addressBook_->AddRef();
  return addressBook_;
}

const std::vector<CVokDoc::TextureGroup>& CVokDoc::TextureGroups() {
  // Each file starts with a slash because it is appended to a folder without one: "system/texture"
  // and "/6_Hohlraum/Hohlraum_Luft.bmp" give "system/texture/6_Hohlraum/Hohlraum_Luft.bmp".
  static const std::vector<TextureGroup> groups = {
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
      {"FLOORING", "/13_Bodenbeläge/Kunststoff_Bodenbelag.bmp"},
  };
  return groups;
}

const zel::CSortStringArray& CVokDoc::Textures() const { return *textures_; }
const zel::CSortStringArray& CVokDoc::Templates() const { return *templates_; }

int CVokDoc::ReloadTextures() {
  // The program folder must end with a slash, as the name is appended directly; without the
  // callback the path is relative to the working directory.
  const std::string folder = (host_.programFolder ? host_.programFolder() : std::string()) + "system/texture";
  textures_->RemoveAll();
  // Collected apart from textures_, so that the keyed group entries go in before the files found.
  zel::CSortStringArray found;
  FindFilesRecursive(folder, found, "bmp");
  Log(6, "CVokView::ReloadTextures - found " + std::to_string(found.GetSize()) + " files.");
  hmqt::Profile profile = AppProfile();
  for (const TextureGroup& group : TextureGroups()) {
    const auto chosen = profile.GetString("TextureConfig", group.key);
    // A chosen picture that is gone is dropped from the profile, so the next loop falls back to
    // the group's default file for it.
    if (chosen && !zel::CFileUtility::existFile(*chosen)) profile.Remove("TextureConfig", group.key);
  }
  for (const TextureGroup& group : TextureGroups())
    textures_->AddTextKey(group.key, profile.GetString("TextureConfig", group.key, folder + group.file));
  for (long i = 0; i < found.GetSize(); ++i) textures_->Add(found.GetAt(i));
  // The views are told only once the list is complete, since they may read it through Textures().
  UpdateAllViews(kTextures);
  return 1;
}

int CVokDoc::ReloadTemplates() {
  const std::string folder = (host_.programFolder ? host_.programFolder() : std::string()) + "system/template";
  templates_->RemoveAll();
  // Templates have no keys or profile choices, so the search fills the list directly.
  FindFilesRecursive(folder, *templates_, "htm");
  Log(6, "CVokView::ReloadTemplates - found " + std::to_string(templates_->GetSize()) + " files.");
  UpdateAllViews(kTemplates);
  return 1;
}

int CVokDoc::VerdictRule(double dew, double evaporation) {
  // The Glaser check's own rule, which gives its state too.
  return lamello::CDIN4108::Judge(dew, evaporation).rule;
}

std::string CVokDoc::VerdictText(int rule) { return lamello::CDIN4108::RuleText(rule); }

// Takes over the caller's reference to control and lets it go on every path. An empty text means
// that a value could not be read; no exception leaves the method.
std::string CVokDoc::GetAnalyseText(IDispatch* control) {
  com::ComPtr<IDispatch> held;
  held.Attach(control);
  try {
    // A null control takes the same way out as a failed read: logged, with an empty text.
    if (!held) throw ComError{E_FAIL};
    // Both values are doubles, so a swap with the evaporation below would compile unnoticed and
    // give the wrong rule.
    const double dew = GetDouble(held.get(), 46);
    const double evaporation = GetDouble(held.get(), 45);
    return VerdictText(VerdictRule(dew, evaporation));
  } catch (...) {
    Log(3, "CVokDoc::GetAnalyseText - unexpected error.");
    return {};
  }
}
