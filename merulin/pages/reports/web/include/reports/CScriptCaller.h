// The bridge into the script of the report shown in the web view: tests
// for and calls script functions and sets the report's globals by short
// statements (names only from the program's table, numbers in the C
// locale, texts as JSON string literals). Statements run in the order
// given; a test for a function waits for the page's answer.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWebEnginePage;

class CScriptCaller {
 public:
  CScriptCaller() = default;
  ~CScriptCaller();
  CScriptCaller(const CScriptCaller&) = delete;
  CScriptCaller& operator=(const CScriptCaller&) = delete;

  // No page keeps the page held and sets "JSCall Error: NULL pointer".
  bool SetDocument(QWebEnginePage* page);
  QWebEnginePage* Document() const { return page_; }
  // "typeof name === 'function'" in the page (name a plain identifier);
  // the answer goes to done, which runs later, once the page has answered
  // (a wait inside the page's own signals would get no answer). done runs
  // also when this caller has gone meanwhile (false when the page went
  // without an answer): it must not count on the caller then.
  void FunctionExists(const QString& name, std::function<void(bool)> done);
  // Calls the function without arguments, once the page's published
  // objects are globals.
  bool CallFunction(const QString& name);
  bool SetDoubleVariable(const QString& name, double value, int decimals);
  bool SetIntVariable(const QString& name, int value);
  bool SetStringVariable(const QString& name, const QString& value);
  const QString& GetError() const { return error_; }

  // Runs a script and waits for its result (at most timeoutMs); an
  // invalid QVariant when there is no page or no answer.
  static QVariant Evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = 10000);

 private:
  bool Run(const std::optional<QString>& statement, const QString& name);
  QPointer<QWebEnginePage> page_;
  QString error_;
  // The page's answers come in callbacks, some of them after this caller
  // has gone: its owner's members go before the owner's web view, and a
  // page that goes gives its pending callbacks an empty answer. They reach
  // the caller only while this holds it, which ends first thing in its
  // destructor.
  std::shared_ptr<CScriptCaller*> alive_ = std::make_shared<CScriptCaller*>(this);
};
