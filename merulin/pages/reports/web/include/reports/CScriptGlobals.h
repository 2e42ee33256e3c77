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

  // The adapter stands for `object` from now on.
  void Reset(IDispatch* object);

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
  // A name already published keeps its adapter, which stands for the new
  // object from then on: a document whose script already holds the
  // adapter (a report asked for again while it loads) reaches the new
  // object through it; an adapter taken away would leave its calls
  // unanswered.
  HRESULT SetGlobalObject(const QString& name, IDispatch* object);
  // Takes the object published under name away, if there is one.
  void Remove(const QString& name);
  // Removes every published object.
  void Clear();
  // Publishes a Qt object of the program (the report's "mainApp") under
  // name; the globals own it from then on.
  void PublishObject(const QString& name, QObject* object);
  // The object published under name, or null.
  QObject* Published(const QString& name) const;

 private:
  QWebEnginePage* page_;
  QWebChannel* channel_;
  std::vector<QObject*> published_;
};
