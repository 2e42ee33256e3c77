// The log monitor's document: the message buffer with every shown line,
// newest first, each ended by CR LF, below a banner; the column switches,
// the buffer size and the level filter; Save to a text file.
//
// A received line (one datagram of the monitor log) has fixed columns: the
// date in bytes 0-10, the time in 11-19, the level word with its colon in
// 20-29, the text from byte 30. Its level comes from the first two letters
// of the level column (EM, AL, CR, ER, WA, NO, IN, DE; anything else is 7).
// A line of 30 bytes or fewer is shown as it came, never filtered.
// Whoever sent it, a datagram is one entry: the control characters in it
// (CR and LF among them) are shown as their pictures ("␍", "␊"),
// so no sender can make one datagram look like several log lines.
//
// The buffer's size counts bytes of UTF-8; it is trimmed back to the size
// once it has grown beyond 1.2 times the size, keeping the newest bytes and
// never cutting inside a character. Inside, the lines are kept oldest first
// (adding a line is then cheap whatever the size); Text() gives them newest
// first as the view, Save and copying show them.
//
// The four "Properties" values of the profile are read when the document is
// made and written when it goes; the window priority is read from the
// "Monitoring" values of the program key (CRegistryKey("Monitoring")).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "corelet/DString.h"

namespace vigilo {

class CVigiloDoc {
 public:
  // The program's version, in the banner and the about box.
  static constexpr const char* Version = "2.0.3";
  static constexpr int DefaultBufferSize = 30000;
  static constexpr int MinBufferSize = 50;
  static constexpr int MaxBufferSize = 200000;
  static constexpr int DefaultPriority = 6;
  // Lines of at most this many bytes are shown whole and never filtered.
  static constexpr std::size_t ShortLine = 30;

  // profileKey: the program's profile, such as
  // "Software\HALVEMARK\Xq\Vigilo"; its section "Properties" holds the
  // document's values. An empty key keeps the defaults and writes nothing.
  explicit CVigiloDoc(std::string profileKey);
  ~CVigiloDoc();
  CVigiloDoc(const CVigiloDoc&) = delete;
  CVigiloDoc& operator=(const CVigiloDoc&) = delete;

  // The banner the buffer starts with.
  static std::string Banner();
  // The level of a received line (0-7), 7 for a line too short to have one.
  static int LevelOf(std::string_view line);

  // One received line: its bytes and their count (a zero byte among them
  // ends the text; nothing beyond size is read).
  void AppendMessage(const char* data, std::size_t size);

  // The buffer newest first, as shown and saved.
  std::string Text() const;
  // Its length in bytes.
  std::size_t Length() const;
  // Held while the buffer is trimmed, a line added, the buffer saved or
  // copied into a view.
  std::mutex& BufferLock() const { return lock_; }

  // Lines added since the views were last refreshed.
  int PendingLines() const { return pending_; }
  // Refreshes the views when lines are pending; true when it did.
  bool RefreshIfPending();
  // Refreshes the views.
  void Refresh();
  // Empties the buffer (the banner too) and refreshes the views.
  void Clear();
  // Called to refresh the views (the main window's view).
  void SetRefreshHandler(std::function<void()> handler) { refresh_ = std::move(handler); }
  // Called with every received datagram before it is judged (tests).
  void SetAppendObserver(std::function<void(std::string_view)> observer) {
    observer_ = std::move(observer);
  }

  // Save: asks for a file name (askName; nothing when cancelled) unless one
  // was chosen before, then writes the buffer through a temporary file.
  // With an empty buffer nothing happens (no question).
  enum class SaveResult { Saved, NothingToSave, Cancelled, Failed };
  using NamePrompt = std::function<std::optional<std::string>()>;
  SaveResult Save(const NamePrompt& askName);
  // Asks for a file name, then saves. The log takes a file name only once
  // it was written there: after a failed save it keeps the last one.
  SaveResult SaveAs(const NamePrompt& askName);
  const std::string& FileName() const { return fileName_; }
  // The file the last failed save was to write (the window names it with
  // the save helper's reason).
  const std::string& FailedFile() const { return failedFile_; }

  int BufferSize() const { return bufferSize_; }
  // The sizes the buffer-size dialog accepts.
  static bool IsValidBufferSize(long long size) { return size >= MinBufferSize && size <= MaxBufferSize; }
  void SetBufferSize(int size) { bufferSize_ = size; }

  bool ShowDate() const { return showDate_; }
  bool ShowTime() const { return showTime_; }
  bool ShowLevel() const { return showLevel_; }
  void SetShowDate(bool on) { showDate_ = on; }
  void SetShowTime(bool on) { showTime_ = on; }
  void SetShowLevel(bool on) { showLevel_ = on; }

  int WindowPriority() const { return priority_; }
  void SetWindowPriority(int priority) { priority_ = priority; }

  // Writes the four "Properties" values (also done when the document goes).
  void WriteProperties() const;

 private:
  void TrimLocked();

  std::string profileKey_;
  mutable std::mutex lock_;
  std::deque<std::string> lines_;  // oldest first; the banner has no CR LF
  std::size_t length_ = 0;
  std::string fileName_;
  std::string failedFile_;
  SaveResult SaveTo(const std::string& target);
  int bufferSize_ = DefaultBufferSize;
  bool showLevel_ = true;
  bool showTime_ = true;
  bool showDate_ = false;
  int priority_ = DefaultPriority;
  int pending_ = 0;
  std::function<void()> refresh_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace vigilo
