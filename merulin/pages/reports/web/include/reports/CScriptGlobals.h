// The program's objects as globals of the report's script, over a web
// channel: each object is published as an adapter with get(name),
// put(name, value) and call(name, args) over its dispatch interface
// (asynchronous in script: results come to a callback; objects among
// them are adapters again). A script injected when each document is
// created brings the channel's script and turns the published objects
// into globals of that name, so templates need no set-up of their own;
// window.__hmGlobalsReady is a promise that settles once they are there.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

#include "com/types.h"

class QWebChannel;
class QWebEnginePage;

class CDispatchObject : public QObject {
  Q_OBJECT
 public:
  CDispatchObject(IDispatch* object, QObject* parent);
  ~CDispatchObject() override;

  Q_INVOKABLE QVariant get(const QString& name);
  Q_INVOKABLE bool put(const QString& name, const QVariant& value);
  Q_INVOKABLE QVariant call(const QString& name, const QVariantList& args);

 private:
  QVariant FromVariant(const VARIANT& value);
  IDispatch* object_;
};

class CScriptGlobals {
 public:
  // Installs the channel and the injected script on the page (before it
  // loads its document).
  explicit CScriptGlobals(QWebEnginePage* page);
  ~CScriptGlobals();
  // E_INVALIDARG for an empty name or no object, E_FAIL without a page.
  HRESULT SetGlobalObject(const QString& name, IDispatch* object);
  // Removes every published object (a new document gets its own).
  void Clear();
  // Publishes a Qt object of the program (the report's "mainApp") under
  // name; the globals own it from then on.
  void PublishObject(const QString& name, QObject* object);

 private:
  QWebEnginePage* page_;
  QWebChannel* channel_;
  std::vector<QObject*> published_;
};
