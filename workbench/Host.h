#pragma once
// The seam between the GUI-free engine and whatever shows things to the user. Engines call the
// current host for message boxes, questions, the login prompt, progress, pending-message processing,
// the busy cursor and window messages; the Qt host runs each call on the GUI thread, tests install a
// scripted host that records calls and answers questions.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Window messages of the workbench. The numbers are part of the program's vocabulary (they used to
// be offsets above WM_USER) and stay fixed.
enum WindowMessage : int {
  WM_ODBC_ERROR = 3024,
  WM_QUERY_OUTPUT = 3025,
  WM_QUERY_STARTED = 3026,
  WM_QUERY_FINISHED = 3027,
  WM_CATALOG_PROGRESS = 3028,
  WM_TASK_PROGRESS = 3029,
  WM_REDRAW_JOINS = 3030,
  WM_ADD_TABLE = 3031,
  WM_BUILD_SQL = 3032,
  WM_RUN_HISTORY = 3033,
  WM_ODBC_WARNING = 3034,
  WM_MOVE_GRID_CURSOR = 3035,
  WM_RESULTSET_READY = 3036,
};

// A window that handles workbench messages (query window, wizard, frame). HandleMessage always runs
// on the GUI thread when sent through the host.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  virtual std::intptr_t HandleMessage(int message, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

enum class MessageKind { Error, Information, Warning };

// The answers of a question that may also be declined.
enum class Answer { Yes, No, Cancel };

// What the login prompt is given and hands back.
struct LoginRequest {
  std::vector<std::string> dataSources;  // names the driver manager lists
  std::string dsn;
  std::string uid;
  std::string pwd;
  bool autoCommit = true;
  bool serverSideCursor = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // A modal box with one OK button. `owner` is the window the box belongs to, or none.
  virtual void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text,
                           MessageReceiver* owner) = 0;
  // True only when the user answered Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // Yes, No or Cancel; this default answers Cancel, which leaves everything as it is (hosts that
  // cannot ask).
  virtual Answer AskYesNoCancel(const std::string& text);
  // The ODBC login dialog; true when the user pressed OK (the request then holds the answers).
  virtual bool Login(LoginRequest& request) = 0;
  // A long task's progress; total <= 0 ends the progress display.
  virtual void ShowProgress(const std::string& text, int position, int total) = 0;
  // Lets the user interface repaint and react (a no-op when called off the GUI thread).
  virtual void ProcessPendingMessages() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Runs receiver.HandleMessage on the GUI thread and waits for its result.
  virtual std::intptr_t SendMessage(MessageReceiver& receiver, int message, std::intptr_t wParam,
                                    std::intptr_t lParam) = 0;
  // Runs `work` on the GUI thread after everything this thread sent or posted before, without
  // waiting for it where the host can (the Qt host); this default waits through SendMessage.
  virtual void PostWork(std::function<void()> work);
  // Pickers: the chosen path, or an empty text when cancelled. `filter` is "Name|pattern|..." form.
  virtual std::string BrowseForFolder(const std::string& title) = 0;
  virtual std::string SelectOpenFile(const std::string& filter) = 0;
  // The file to save to, `extension` added to a name given without one; this default cancels
  // (hosts that cannot ask).
  virtual std::string SelectSaveFile(const std::string& filter, const std::string& extension);
};

// The installed host; a console host (messages to stderr, every question answered No, login
// cancelled) until one is installed.
Host& CurrentHost();
// Installs `host` (not owned); nullptr goes back to the console host.
void SetHost(Host* host);
