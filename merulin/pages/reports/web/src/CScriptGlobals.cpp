/*
 * Makes COM objects usable from a page's script. Each is wrapped in an adapter and registered on a
 * web channel; a script injected when a document is created copies the registered objects to
 * window and then resolves __hmGlobalsReady, which CScriptCaller::CallFunction waits for.
 * Templates work through get, put and call, which convert values to COM variants and back. That
 * copy is made once per document, so a name has to be registered before the document loads.
 * published_ records what was registered here and is to be deleted with it.
 */
#include "reports/CScriptGlobals.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <exception>

#include "com/Variant.h"
#include "layers/DialogSupport.h"
#include "reports/DispatchCall.h"

namespace disp = merulin::disp;

namespace {

// Set-up of every document: the channel's own script, then each published
// object becomes the global of its name.
QString InjectedScript() {
  QFile channel(":/qtwebchannel/qwebchannel.js");
  QString script;
  if (channel.open(QIODevice::ReadOnly)) script = QString::fromUtf8(channel.readAll());
  script += R"(
;(function () {
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  window.__hmGlobalsReady = new Promise(function (resolve) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      for (var name in channel.objects) window[name] = channel.objects[name];
      resolve();
    });
  });
})();
)";
  return script;
}

// Types without a case of their own, lists and objects among them, go as their text; an invalid
// value becomes an empty variant.
com::Variant ToVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return com::Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
      return com::Variant(static_cast<LONG>(value.toLongLong()));
    case QMetaType::Double:
      return com::Variant(value.toDouble());
    default:
      return value.isValid() ? com::Variant(value.toString().toStdString()) : com::Variant();
  }
}

}  // namespace

// The adapter holds a reference of its own; the caller keeps its own and still has to release it.
CDispatchObject::CDispatchObject(IDispatch* object, QObject* parent) : QObject(parent), object_(object) {
  object_->AddRef();
}

CDispatchObject::~CDispatchObject() { object_->Release(); }

void CDispatchObject::Reset(IDispatch* object) {
  // The new reference is taken before the old one is dropped: given the same object again,
  // releasing first could destroy it.
  object->AddRef();
  object_->Release();
  object_ = object;
}

QVariant CDispatchObject::FromVariant(const VARIANT& value) {
  switch (value.vt) {
    case VT_DISPATCH:
      // An object read from a property or returned by a call gets its own adapter, so script can
      // go on from it. As a child of this one, it lives until this adapter is deleted.
      return value.pdispVal ? QVariant::fromValue<QObject*>(new CDispatchObject(value.pdispVal, this)) : QVariant();
    case VT_BOOL:
      return value.boolVal != VARIANT_FALSE;
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return static_cast<int>(disp::Int(value));
    case VT_R4:
    case VT_R8: {
      com::Variant real;
      real.ChangeType(VT_R8, &value);
      return real.dblVal;
    }
    case VT_EMPTY:
    case VT_NULL:
      return {};
    default:
      return QString::fromStdString(disp::Text(value));
  }
}

QVariant CDispatchObject::get(const QString& name) {
  try {
    return FromVariant(disp::Get(object_, name.toStdString().c_str()));
  } catch (const std::exception&) {
    // Script gets the same empty value for a failed read as for a property that is empty or null.
    return {};
  }
}

bool CDispatchObject::put(const QString& name, const QVariant& value) {
  try {
    disp::Put(object_, name.toStdString().c_str(), ToVariant(value));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

QVariant CDispatchObject::call(const QString& name, const QVariantList& args) {
  try {
    std::vector<com::Variant> values;
    for (const QVariant& a : args) values.push_back(ToVariant(a));
    return FromVariant(disp::Call(object_, name.toStdString().c_str(), values));
  } catch (const std::exception&) {
    return {};
  }
}

CScriptGlobals::CScriptGlobals(QWebEnginePage* page) : page_(page), channel_(new QWebChannel(page)) {
  page_->setWebChannel(channel_);
  QWebEngineScript script;
  script.setName("halvemark-globals");
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The main world is the one the template's own scripts run in; globals set in another world
  // would be invisible to them.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setSourceCode(InjectedScript());
  page_->scripts().insert(script);
}

CScriptGlobals::~CScriptGlobals() { Clear(); }

HRESULT CScriptGlobals::SetGlobalObject(const QString& name, IDispatch* object) {
  if (!page_) return E_FAIL;
  if (name.isEmpty() || !object) return E_INVALIDARG;
  // An adapter already published under the name is pointed at the new object, so a document
  // holding it reaches the new one without loading again.
  if (auto* adapter = qobject_cast<CDispatchObject*>(Published(name))) {
    adapter->Reset(object);
    return S_OK;
  }
  Remove(name);
  auto* adapter = new CDispatchObject(object, channel_);
  channel_->registerObject(name, adapter);
  published_.push_back(adapter);
  return S_OK;
}

void CScriptGlobals::Remove(const QString& name) {
  if (QObject* old = Published(name)) {
    channel_->deregisterObject(old);
    std::erase(published_, old);
    delete old;
  }
}

QObject* CScriptGlobals::Published(const QString& name) const {
  QObject* object = channel_->registeredObjects().value(name);
  // An unknown name gives null from the channel, which is not in published_, so the result is null
  // too.
  return std::find(published_.begin(), published_.end(), object) != published_.end() ? object : nullptr;
}

void CScriptGlobals::PublishObject(const QString& name, QObject* object) {
  object->setParent(channel_);
  // The object must not be the one already published under this name, as Remove would delete it
  // before it is registered; the dialog checks Published("mainApp") first.
  Remove(name);
  channel_->registerObject(name, object);
  published_.push_back(object);
}

void CScriptGlobals::Clear() {
  for (QObject* o : published_) {
    channel_->deregisterObject(o);
    delete o;
  }
  published_.clear();
}
