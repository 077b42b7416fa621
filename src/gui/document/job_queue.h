// SPDX-License-Identifier: GPL-3.0-or-later
// One document's long work, one job at a time and in order: a command given
// while another runs waits its turn and then starts from the document as
// the one before left it (two turns turn twice; two steps step twice).
//
// A job has three parts. start() runs on the window's thread when its turn
// comes and reads what it needs then; it returns the work (or none, when
// there is nothing to do off the window's thread). The work runs on a
// thread of its own with the job's cancel flag and returns what is to
// happen on the window's thread; that comes back through a queued call,
// and is dropped when the job was cancelled meanwhile. An exception that
// leaves the work (no memory, no thread) becomes the job's failure message.
//
// Neither start nor done asks anything: a question runs in the queue's
// turn as a job of its own (add_question), shown without an event loop of
// its own, and the queue waits for its answer, which queues what follows.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace quiltwin {

// What is to happen on the window's thread after the work.
using JobDone = std::function<void()>;
// The work, given the job's cancel flag.
using JobWork = std::function<JobDone(const std::atomic<bool>& cancel)>;

// Runs call on the thread of context, from another thread; not at all once
// context is gone.
void post_to(QObject* context, std::function<void()> call);

enum class JobKind {
  Read,        // opening, the full decode, stepping, reloading: cancelled freely
  Write,       // saving, turning: the document waits for it before it closes
  Background,  // the full decode: cancelled by any later job that shows another picture
};

// While one is held, the queue starts nothing: a question is open whose
// answer queues what comes next. Released when the last copy goes, also
// after the queue is gone.
using QueueHold = std::shared_ptr<void>;

class JobQueue : public QObject {
  Q_OBJECT

 public:
  explicit JobQueue(QObject* parent = nullptr);
  ~JobQueue() override;  // cancels everything and waits for the running work

  // Queues a job; it starts at once when nothing else runs. failed shows
  // the message of a work that threw (by default the queue's failed signal).
  void add(JobKind kind, const QString& what, std::function<JobWork()> start,
           std::function<void(const QString&)> failed = {});
  // A job that needs no work off the window's thread: it runs in its turn.
  void add_on_window(const QString& what, std::function<void()> run);
  // The job to run next, before any other queued (a question was
  // answered, and what it asked for must not be overtaken).
  void add_next(JobKind kind, const QString& what, std::function<JobWork()> start,
                std::function<void(const QString&)> failed = {});
  // A question in its turn: ask runs on the window's thread once the jobs
  // before it have ended, from an event of its own. It shows a box that
  // does not block (open()) and keeps the hold until the answer has queued
  // what it asks for (add_next); dropping the hold unanswered goes on.
  // next: before any other queued (a job's done asks about what it found).
  void add_question(const QString& what, std::function<void(QueueHold)> ask, bool next = false);
  [[nodiscard]] QueueHold hold();

  // Cancels the background decode, running or queued.
  void cancel_background();
  // Cancels the running job and drops the queued ones.
  void cancel_all();
  // Blocks until the running work has ended (after cancel_all: quickly).
  void wait();

  [[nodiscard]] bool busy() const { return running_ != nullptr || !queue_.empty() || holds_ > 0; }
  // A file is being written (saving, turning).
  [[nodiscard]] bool writing() const;
  // What runs now, for the status bar; empty when idle.
  [[nodiscard]] QString what() const;

 signals:
  // Work started, ended or was queued: busy() or what() may have changed.
  void busy_changed(bool busy);
  // A work that threw, when the job gave no failed of its own.
  void failed(const QString& message);

 private:
  struct Job {
    JobKind kind;
    QString what;
    std::function<JobWork()> start;
    std::function<void(const QString&)> failed;
    std::atomic<bool> cancel{false};
    std::thread worker;
  };
  void push(JobKind kind, const QString& what, std::function<JobWork()> start,
            std::function<void(const QString&)> failed, bool front);
  void next();
  void finish(const std::shared_ptr<Job>& job, const JobDone& done);

  std::deque<std::shared_ptr<Job>> queue_;
  std::shared_ptr<Job> running_;
  // Inside a job's start or done: what they queue waits until they return.
  bool holding_ = false;
  int holds_ = 0;  // questions open (hold())
};

}  // namespace quiltwin
