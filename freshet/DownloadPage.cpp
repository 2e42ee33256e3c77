/*
 * Shows an update run while it works on a second thread. Showing the page starts the run; its
 * reporter turns each report into a call queued to the GUI thread, and for questions holds the run
 * until the answer is there. Widgets are thus touched on the GUI thread alone. Leaving the page by
 * any button, or destroying it, goes through one stop routine that signals the run, joins the
 * thread and only then copies the results for the wizard to read.
 */
#include "DownloadPage.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <future>

#include "Dialogs.h"
#include "hmqt/Runners.h"
#include "update/CUpdateWorker.h"

namespace freshet {

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* Field(QWidget* parent, const QString& text, bool sunken) {
  auto* label = new QLabel(text, parent);
  if (sunken) label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  return label;
}

}  // namespace

// Hands the run's reports to the page on the GUI thread. A question waits
// for its answer, and gives up when the run is stopped (the GUI thread may
// then be waiting for the run itself).
class CDownloadPage::Reporter : public RunReporter {
 public:
  explicit Reporter(CDownloadPage* page) : page_(page) {}
  // Run and reporter need each other: the run takes the reporter in its constructor, so the
  // reporter gets the run afterwards. This must happen before the thread starts, since Ask() reads
  // run_ there without a lock.
  void SetRun(UpdateRun* run) { run_ = run; }

  void Status(const std::string& text) override {
    // The text is captured by value because the call runs after Status() has returned. Reports
    // still queued when a stop is requested are dropped, so they cannot overwrite the closing
    // status text.
    Post([text](CDownloadPage* p) {
      if (!p->stopRequested_) p->status_->setText(Qs(text));
    });
  }
  void EnableNext() override {
    Post([](CDownloadPage* p) { p->OkButton()->setEnabled(true); });
  }
  void DisableCancel() override {
    Post([](CDownloadPage* p) { p->CancelButton()->setEnabled(false); });
  }
  void Progress(std::int64_t done, std::int64_t total) override {
    Post([done, total](CDownloadPage* p) { p->ShowProgress(done, total); });
  }
  void NoConnectionHint(const std::string& server) override {
    // The answer is ignored; Ask() is used so that the run pauses until the user has closed the
    // hint.
    Ask<bool>(false, [server](CDownloadPage* p) {
      HintDialog dlg(HintDialog::Kind::NoConnection, p, server);
      hmqt::ExecDialog(dlg);
      return true;
    });
  }
  bool AskYesNo(const std::string& text) override {
    return Ask<bool>(false, [text](CDownloadPage* p) {
      return hmqt::AskQuestion(p, "Freshet", text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
    });
  }
  bool AskRetry(const std::string& text) override {
    return Ask<bool>(false, [text](CDownloadPage* p) {
      return hmqt::AskQuestion(p, "Freshet", text, QMessageBox::Retry | QMessageBox::Cancel,
                               QMessageBox::Retry) == QMessageBox::Retry;
    });
  }
  std::optional<std::string> AskPassword(const std::string& user, const std::string& host) override {
    // A cancelled prompt and a stopped run both give nullopt, while an empty password that was
    // confirmed gives an empty string.
    return Ask<std::optional<std::string>>(std::nullopt, [user, host](CDownloadPage* p) {
      return PasswordPrompt()(p, user, host);
    });
  }
  void Message(const std::string& text) override {
    Ask<bool>(false, [text](CDownloadPage* p) {
      hmqt::ShowMessage(p, "Freshet", text);
      return true;
    });
  }

  // The password dialog (replaceable by tests).
  using Prompt = std::function<std::optional<std::string>(QWidget*, const std::string&,
                                                          const std::string&)>;
  // Returns a reference to the one shared function, so assigning to it replaces the prompt for all
  // pages. It is called on the GUI thread.
  static Prompt& PasswordPrompt() {
    static Prompt prompt = [](QWidget* parent, const std::string& user, const std::string& host) {
      bool ok = false;
      const QString pw = QInputDialog::getText(
          parent, "Freshet", Qs("Kennwort für " + user + " auf " + host + ":"),
          QLineEdit::Password, QString(), &ok);
      return ok ? std::optional<std::string>(pw.toStdString()) : std::nullopt;
    };
    return prompt;
  }

 private:
  // Queues f for the GUI thread and returns at once. page_ is still valid here because the page's
  // destructor joins the run's thread first; the QPointer is checked again at delivery, when the
  // page may be gone.
  template <typename F>
  void Post(F f) {
    QPointer<CDownloadPage> page = page_;
    QMetaObject::invokeMethod(
        page_, [page, f] { if (page) f(page.data()); }, Qt::QueuedConnection);
  }

  // Blocks the run's thread until f has returned a value on the GUI thread, or returns fallback
  // once the run is stopping. It must not be called on the GUI thread, which would then wait for a
  // call only it can deliver. The promise is shared because the queued call may still run after
  // Ask() has given up, and needs somewhere to put its answer.
  template <typename T, typename F>
  T Ask(T fallback, F f) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    Post([promise, f](CDownloadPage* p) { promise->set_value(f(p)); });
    // Waits in slices of 20 ms to notice a stop. Without that check StopUpdateRun() could block in
    // join() while this thread waits for the blocked GUI thread.
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
      if (run_ && run_->Stopping()) return fallback;
    return answer.get();
  }

  CDownloadPage* page_;
  UpdateRun* run_ = nullptr;
};

CDownloadPage::CDownloadPage(RunOptions options, const std::vector<CUpdateWorker*>& workers)
    : WizardPage(Picture::Download, "Weiter >", true),
      options_(std::move(options)),
      workers_(workers) {
  Content()->addWidget(Field(this, "Freshet aktualisiert folgende Bereiche:", false));
  AddProductList(workers);
  status_ = Field(this, "Idle", true);
  status_->setObjectName("status");
  status_->setWordWrap(true);
  status_->setMinimumHeight(52);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Content()->addWidget(status_);
  auto* row = new QHBoxLayout;
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  // A range of 0 to 0 would make QProgressBar show a busy animation; 0 to 1 at value 0 is an empty
  // bar.
  bar_->setRange(0, 1);
  bar_->setValue(0);
  percent_ = Field(this, "0%", true);
  rate_ = Field(this, "0 kb/sec", true);
  percent_->setMinimumWidth(60);
  rate_->setMinimumWidth(90);
  row->addWidget(bar_, 1);
  row->addWidget(percent_);
  row->addWidget(rate_);
  Content()->addLayout(row);
  counts_ = Field(this, "kBytes", false);
  counts_->setAlignment(Qt::AlignRight);
  Content()->addWidget(counts_);
  // Stays disabled until the run reports EnableNext().
  OkButton()->setEnabled(false);
}

// Destroying a std::thread that is still joinable ends the program, and the run uses the page's
// members, so it must be joined first.
CDownloadPage::~CDownloadPage() { StopUpdateRun(); }

void CDownloadPage::showEvent(QShowEvent* event) {
  WizardPage::showEvent(event);
  // A page can be shown more than once; run_ stays set, so each page starts one run at most.
  if (!run_) Start();
}

void CDownloadPage::Start() {
  reporter_ = std::make_unique<Reporter>(this);
  run_ = std::make_unique<UpdateRun>(workers_, options_, *reporter_);
  reporter_->SetRun(run_.get());
  thread_ = std::thread([this] {
    run_->Run();
    // Atomic, because Running() reads it on another thread.
    finished_ = true;
  });
}

// Safe to call repeatedly: without a run, or once the thread is joined, it returns at once and the
// results stay as they are. Stop() must precede join(), and the results are read after join(),
// when the run can no longer change them.
void CDownloadPage::StopUpdateRun() {
  if (!run_ || !thread_.joinable()) return;
  run_->Stop();
  stopRequested_ = true;
  status_->setText("Beende Transaktion ...");
  thread_.join();
  connected_ = run_->Connected();
  checked_ = run_->Checked();
  installed_ = run_->Installed();
  nothingBecause_ = run_->NothingInstalledBecause();
}

// A report with done at 0 opens a transfer: it restarts the clock and fixes the total, and later
// reports ignore their own total. With total 2500000 and done 1250000 after 500 ms the page shows
// 1250 / 2500 kBytes, 50.0% and 2500.0 kB/s.
void CDownloadPage::ShowProgress(std::int64_t done, std::int64_t total) {
  // Numbers in the C locale: QString::number never follows the process's
  // locale, which a desktop session sets for the whole program.
  const auto counts = [this](std::int64_t doneKb) {
    counts_->setText(QString::number(doneKb) + " / " + QString::number(totalKb_) + " kBytes");
  };
  if (done == 0) {
    clock_.start();
    totalKb_ = total / 1000;
    // The bar takes int, so larger kilobyte counts are capped, here and for the value below.
    bar_->setRange(0, static_cast<int>(std::min<std::int64_t>(totalKb_, INT32_MAX)));
    bar_->setValue(0);
    percent_->setText("0%");
    rate_->setText("0kb/sec");
    counts(0);
    return;
  }
  const std::int64_t doneKb = done / 1000;
  bar_->setValue(static_cast<int>(std::min<std::int64_t>(doneKb, INT32_MAX)));
  // A total under 1000 bytes rounds down to 0 kB; the percentage is left blank to avoid dividing
  // by it.
  if (totalKb_ > 0)
    percent_->setText(QString::number(static_cast<double>(doneKb) / totalKb_ * 100.0, 'f', 1) + "%");
  else
    percent_->clear();
  // Bytes per millisecond equal kB per second, so no factor is needed. In the first millisecond
  // there is nothing to divide by, and the old rate stays.
  if (clock_.isValid() && clock_.elapsed() > 0)
    rate_->setText(QString::number(static_cast<double>(done) / clock_.elapsed(), 'f', 1) + " kB/s");
  counts(doneKb);
}

// Accepts with result -1, which the wizard reads as a return to the first page; a rejected page
// would end it. The wait cursor covers the join, which lasts until the run notices the stop.
void CDownloadPage::OnBack() {
  pageResult_ = -1;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StopUpdateRun();
  QApplication::restoreOverrideCursor();
  accept();
}

void CDownloadPage::OnOk() {
  StopUpdateRun();
  accept();
}

// Cancelling also waits for the run, so no update work goes on behind a closed page.
void CDownloadPage::reject() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StopUpdateRun();
  QApplication::restoreOverrideCursor();
  WizardPage::reject();
}

}  // namespace freshet
