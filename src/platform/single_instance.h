#pragma once
// One player per desktop session: the first launch owns a name on the
// session bus and serves requests there; a later launch hands its files to
// it and exits. The same object serves the script commands of other
// programs (`solvimedia --script`, gdbus, busctl).
//
// On the bus (all in this header's constants):
//   name       com.solvimedia.Solvimedia
//   object     /com/solvimedia/Solvimedia
//   interface  com.solvimedia.Solvimedia
//     OpenDocuments(as urls)
//         absolute URL texts ("file:///home/a/b%FF.mkv", "https://..."),
//         opened as the desktop's open-document request; returns at once
//     ScriptCommand(s name, av argument) -> (av result)
//         `argument` holds no value or one; `result` holds no value ("no
//         result"), one double (a number) or one string (a text)
// e.g. gdbus call --session --dest com.solvimedia.Solvimedia
//        --object-path /com/solvimedia/Solvimedia
//        --method com.solvimedia.Solvimedia.ScriptCommand "seekto" "[<30.0>]"
//   answers "(@av [],)"; "playstatus" "@av []" answers "([<'Playing'>],)"
//
// Without a session bus every launch plays on its own. Main thread only.

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

namespace platform {

class InstanceAdaptor;

inline constexpr char kInstanceBusName[] = "com.solvimedia.Solvimedia";
inline constexpr char kInstanceObjectPath[] = "/com/solvimedia/Solvimedia";
inline constexpr char kInstanceInterface[] = "com.solvimedia.Solvimedia";
// A hand-over waits this long for the running instance to take the files;
// one that never answers is treated as gone.
inline constexpr int kHandOverTimeoutMs = 10000;

// What the running instance does with the requests it is sent.
class InstanceRequests {
 public:
  virtual ~InstanceRequests() = default;
  // Opens `urls` (file URLs made by fileUrl, or network URLs) as an
  // open-document request. Called from the bus dispatch: must not block.
  virtual void openDocuments(const QList<QUrl>& urls) = 0;
  // Runs the script command `name` with its argument, if one was given;
  // returns no value (an invalid QVariant), a double or a QString.
  virtual QVariant runScriptCommand(const QString& name,
                                    const std::optional<QVariant>& argument) = 0;
};

class SingleInstance {
 public:
  enum class Outcome {
    Primary,     // this launch owns the name: it plays and serves requests
    HandedOver,  // the running instance took the files: this launch is done
    Alone,       // no session bus: this launch plays on its own
  };

  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Owns the name, or hands `urls` to the instance that owns it. A running
  // instance that is ending (the name goes, or it never answers) is
  // outlived: the name is asked for again, a few times.
  Outcome claimOrHandOver(const QList<QUrl>& urls);
  // Owns the name if it is free; else plays beside its owner (one that was
  // already asked and never answered).
  Outcome claimOrPlayBeside();

  // Who serves the requests (none: open requests wait, in order, and
  // script commands have no result). Setting one delivers the waiting opens.
  void setRequests(InstanceRequests* requests);

  // Gives the name up (the run ends): later launches play on their own, and
  // requests sent from now on reach nobody here.
  void release();

  bool isPrimary() const;

 private:
  // Registers the object and asks for the name; whether it got it.
  bool claim();

  std::unique_ptr<InstanceAdaptor> adaptor_;
  bool primary_ = false;
};

// The client side of ScriptCommand: runs `name` in the running instance.
// Returns the result (no value, a double or a QString), or nothing when no
// instance runs or the bus cannot be reached; `error` then says why.
std::optional<QVariant> sendScriptCommand(const QString& name,
                                          const std::optional<QVariant>& argument, QString* error);

}  // namespace platform
