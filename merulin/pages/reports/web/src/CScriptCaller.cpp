/*
 * Runs script in a loaded report page: it tests for a function, sets variables and calls the
 * function by sending script text to the web engine. SetDocument comes first, since the other
 * members work on the page it stores; Evaluate is the exception and takes its page as an argument.
 * Apart from Evaluate, which waits for the answer, calls return once the script is handed over, so
 * true does not mean that it ran without error.
 */
#include "reports/CScriptCaller.h"

#include <QEventLoop>
#include <QPointer>

#include <memory>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEnginePage>

#include "reports/ScriptText.h"

namespace {

bool IsIdentifier(const QString& name) {
  // The name is pasted into script text, so only a plain identifier passes: "fktGenerateReport"
  // does, "a.b" and "f()" do not.
  static const QRegularExpression identifier("^[A-Za-z_$][A-Za-z0-9_$]*$");
  return identifier.match(name).hasMatch();
}

}  // namespace

// Answers still under way hold only a weak pointer to this, so after the reset they no longer
// write to error_.
CScriptCaller::~CScriptCaller() { alive_.reset(); }

bool CScriptCaller::SetDocument(QWebEnginePage* page) {
  if (!page) {
    error_ = "JSCall Error: NULL pointer";
    return false;
  }
  page_ = page;
  return true;
}

QVariant CScriptCaller::Evaluate(QWebEnginePage* page, const QString& script, int timeoutMs) {
  if (!page) return {};
  // The answer may come after the wait gave up: it then goes nowhere.
  struct Answer {
    QVariant value;
    bool given = false;
    QPointer<QEventLoop> loop;
  };
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  page->runJavaScript(script, [answer](const QVariant& value) {
    answer->value = value;
    answer->given = true;
    if (answer->loop) answer->loop->quit();
  });
  // quit() has no effect on a loop not yet running, so after an early answer exec() would last the
  // whole timeout. While it runs, timers and other callbacks still fire, and the caller's state
  // may change.
  if (!answer->given) {
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  answer->loop = nullptr;
  return answer->given ? answer->value : QVariant();
}

void CScriptCaller::FunctionExists(const QString& name, std::function<void(bool)> done) {
  if (!page_) {
    error_ = "JSCall Error: Cannot GetScript";
    return done(false);
  }
  if (!IsIdentifier(name)) {
    error_ = "JSCall Error: invalid name " + name;
    return done(false);
  }
  page_->runJavaScript("typeof " + name + " === 'function'",
                       [alive = std::weak_ptr<CScriptCaller*>(alive_), name, done](const QVariant& answer) {
                         const bool exists = answer.toBool();
                         if (!exists)
                           if (const std::shared_ptr<CScriptCaller*> held = alive.lock())
                             (*held)->error_ = "JSCall Error: Unknown name " + name;
                         // Called even when this object is gone, so done has to guard what it
                         // captures, as OnDocumentComplete does with its own weak pointer.
                         done(exists);
                       });
}

bool CScriptCaller::CallFunction(const QString& name) {
  if (!page_) {
    error_ = "JSCall Error: Cannot GetScript";
    return false;
  }
  if (!IsIdentifier(name)) {
    error_ = "JSCall Error: invalid name " + name;
    return false;
  }
  // The published objects become globals first (see ReportChannel).
  page_->runJavaScript("(window.__hmGlobalsReady || Promise.resolve()).then(function () { " + name + "(); });");
  return true;
}

bool CScriptCaller::Run(const std::optional<QString>& statement, const QString& name) {
  if (!page_) return false;
  if (!statement) {
    error_ = "JSCall Error: unknown variable " + name;
    return false;
  }
  page_->runJavaScript(*statement);
  return true;
}

bool CScriptCaller::SetDoubleVariable(const QString& name, double value, int decimals) {
  return Run(merulin::report::DoubleStatement(name, value, decimals), name);
}

bool CScriptCaller::SetIntVariable(const QString& name, int value) {
  return Run(merulin::report::IntStatement(name, value), name);
}

bool CScriptCaller::SetStringVariable(const QString& name, const QString& value) {
  return Run(merulin::report::StringStatement(name, value), name);
}
