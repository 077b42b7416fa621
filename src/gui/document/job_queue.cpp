// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/document/job_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace quiltwin {
namespace {

// Runs jobs one after another, each in up to three parts: start on the window's thread, the work
// it returns on a thread of its own, and done back on the window's thread. push queues a job and
// calls next, which starts what it can; the worker posts finish, which joins it, runs done and
// calls next again. The queue itself has no lock, so all but the work belongs on the window's
// thread.
std::mutex& handover() {
  static std::mutex m;
  return m;
}

}  // namespace

void post_to(QObject* context, std::function<void()> call) {
  // The hand-over lock orders what this thread wrote before what the
  // window's thread reads, in a way the race checker sees (the event queue's
  // own lock is inside Qt, which it does not see).
  std::lock_guard<std::mutex> posting(handover());
  QMetaObject::invokeMethod(
      context,
      [call = std::move(call)] {
        { std::lock_guard<std::mutex> taking(handover()); }
        // Called with the lock let go: call may itself post, and one thread must not lock a
        // std::mutex twice.
        call();
      },
      Qt::QueuedConnection);
}

namespace {

// The special types are caught first, since std::exception is their base and would take them.
QString what_failed(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return QCoreApplication::translate("Quiltwin", "There is not enough memory for this work.");
  } catch (const std::system_error& e) {
    return QString(QCoreApplication::translate("Quiltwin", "The work could not be started: %1"))
        .arg(QString::fromLocal8Bit(e.what()));
  } catch (const std::exception& e) {
    return QString(QCoreApplication::translate("Quiltwin", "The work failed: %1"))
        .arg(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return QCoreApplication::translate("Quiltwin", "The work failed.");
  }
}

}  // namespace

JobQueue::JobQueue(QObject* parent) : QObject(parent) {}

JobQueue::~JobQueue() {
  // Cancelled first, so that the wait lasts only until the work notices. A finish already posted
  // is dropped with the queue.
  cancel_all();
  wait();
}

void JobQueue::add(JobKind kind, const QString& what, std::function<JobWork()> start,
                   std::function<void(const QString&)> failed) {
  push(kind, what, std::move(start), std::move(failed), false);
}

// Goes before what is queued, not before the running job. Of two added while one runs, the second
// starts first.
void JobQueue::add_next(JobKind kind, const QString& what, std::function<JobWork()> start,
                        std::function<void(const QString&)> failed) {
  push(kind, what, std::move(start), std::move(failed), true);
}

void JobQueue::add_on_window(const QString& what, std::function<void()> run) {
  add(JobKind::Read, what, [run = std::move(run)]() -> JobWork {
    run();
    return {};
  });
}

void JobQueue::add_question(const QString& what, std::function<void(QueueHold)> ask, bool next) {
  push(
      JobKind::Read, what,
      [this, ask = std::move(ask)]() -> JobWork {
        // Taken before start returns: the job itself ends at once, then next finds holds_ above 0
        // and stops until the last copy of held goes.
        QueueHold held = hold();
        // Outside the job: its box shows once start has returned.
        QMetaObject::invokeMethod(
            this, [ask, held] { ask(held); }, Qt::QueuedConnection);
        return {};
      },
      {}, next);
}

QueueHold JobQueue::hold() {
  ++holds_;
  const QPointer<JobQueue> self(this);
  return QueueHold(nullptr, [self](void*) {
    if (!self) return;
    --self->holds_;
    // From an event of its own: the answer that let go may be inside a box's
    // signal, which the next job must not run in.
    QMetaObject::invokeMethod(
        self.data(), [self] { self->next(); }, Qt::QueuedConnection);
  });
}

void JobQueue::push(JobKind kind, const QString& what, std::function<JobWork()> start,
                    std::function<void(const QString&)> failed, bool front) {
  auto job = std::make_shared<Job>();
  job->kind = kind;
  job->what = what;
  job->start = std::move(start);
  job->failed = std::move(failed);
  if (front)
    queue_.push_front(std::move(job));
  else
    queue_.push_back(std::move(job));
  // On an idle queue start runs right here, before add returns, so the caller must have set up
  // what it uses.
  next();
}

void JobQueue::next() {
  while (!running_ && !holding_ && holds_ == 0 && !queue_.empty()) {
    std::shared_ptr<Job> job = queue_.front();
    queue_.pop_front();
    running_ = job;
    JobWork work;
    holding_ = true;
    try {
      work = job->start();
    } catch (...) {
      const QString message = what_failed(std::current_exception());
      // Both are cleared before the failure is told, so that a job added in answer can start.
      holding_ = false;
      running_ = nullptr;
      job->failed ? job->failed(message) : emit failed(message);
      continue;
    }
    holding_ = false;
    if (!work || job->cancel) {  // nothing to do off the window's thread
      running_ = nullptr;
      continue;
    }
    try {
      job->worker = std::thread([this, job, work = std::move(work)] {
        JobDone done;
        try {
          done = work(job->cancel);
        } catch (...) {
          // An exception leaving the thread would end the process. As a done it is told on the
          // window's thread by finish, or dropped if the job was cancelled.
          const QString message = what_failed(std::current_exception());
          done = [this, job, message] { job->failed ? job->failed(message) : emit failed(message); };
        }
        // Back on the window's thread; not delivered once the queue is gone.
        post_to(this, [this, job, done = std::move(done)] { finish(job, done); });
      });
    } catch (...) {
      const QString message = what_failed(std::current_exception());
      running_ = nullptr;
      job->failed ? job->failed(message) : emit failed(message);
    }
  }
  emit busy_changed(busy());  // and what runs may be another job now
}

void JobQueue::finish(const std::shared_ptr<Job>& job, const JobDone& done) {
  // Posting finish is the worker's last act, so this is short; wait may have joined it already.
  if (job->worker.joinable()) job->worker.join();
  if (running_ == job) running_ = nullptr;
  if (!job->cancel && done) {
    // With running_ empty by now, this flag keeps a job added by done from starting inside it;
    // next below picks it up.
    holding_ = true;
    try {
      done();
    } catch (...) {
      emit failed(what_failed(std::current_exception()));
    }
    holding_ = false;
  }
  next();
}

void JobQueue::cancel_background() {
  // The running job keeps its place until its finish comes, so the job after it still waits.
  if (running_ && running_->kind == JobKind::Background) running_->cancel = true;
  for (auto it = queue_.begin(); it != queue_.end();)
    it = (*it)->kind == JobKind::Background ? queue_.erase(it) : it + 1;
}

void JobQueue::cancel_all() {
  if (running_) running_->cancel = true;
  // Dropped jobs get neither done nor failed; holds stay counted.
  queue_.clear();
  emit busy_changed(busy());
}

void JobQueue::wait() {
  if (running_ && running_->worker.joinable()) running_->worker.join();
}

bool JobQueue::writing() const {
  if (running_ && running_->kind == JobKind::Write) return true;
  // A write that still waits its turn counts too.
  for (const auto& job : queue_)
    if (job->kind == JobKind::Write) return true;
  return false;
}

QString JobQueue::what() const { return running_ ? running_->what : QString(); }

}  // namespace quiltwin
