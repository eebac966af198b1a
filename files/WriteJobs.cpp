// files/WriteJobs.cpp
#include "files/WriteJobs.h"

#include "core/FileUtils.h"

#include <pthread.h>
#include <sched.h>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quib {

namespace {

struct TJob {
    std::thread Thread;
    bool Finished = false;  // under WriterLock
};

// Every job ever started and not yet joined. Its destructor joins what is left, so no job is
// cut off by the end of the process even when nobody waited for it.
class TJobRegistry {
public:
    ~TJobRegistry() { JoinAll(); }

    std::mutex WriterLock;
    int32_t PendingWriteCount = 0;          // under WriterLock
    std::list<std::unique_ptr<TJob>> Jobs;  // under WriterLock

    // Joins the jobs that have finished (GUI thread, when a new one starts).
    void JoinFinished() {
        std::list<std::unique_ptr<TJob>> done;
        {
            std::lock_guard lock(WriterLock);
            for (auto it = Jobs.begin(); it != Jobs.end();) {
                auto next = std::next(it);
                if ((*it)->Finished) done.splice(done.end(), Jobs, it);
                it = next;
            }
        }
        for (auto& job : done) job->Thread.join();
    }

    void JoinAll() {
        std::list<std::unique_ptr<TJob>> all;
        {
            std::lock_guard lock(WriterLock);
            all.swap(Jobs);
        }
        for (auto& job : all)
            if (job->Thread.joinable()) job->Thread.join();
    }
};

TJobRegistry& Registry() {
    static TJobRegistry registry;
    return registry;
}

void LowerPriority(TThreadPriority priority) {
    if (priority != tpIdle) return;
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);  // a refusal leaves it normal
}

}  // namespace

void StartWriteJob(const std::string& fileName, std::function<std::string()> content,
                   TThreadPriority priority, HWND reportTo) {
    TJobRegistry& registry = Registry();
    registry.JoinFinished();
    auto job = std::make_unique<TJob>();
    TJob* self = job.get();
    std::lock_guard lock(registry.WriterLock);
    ++registry.PendingWriteCount;
    // The thread waits for the lock held here, so it finds its entry in the list complete.
    self->Thread = std::thread([self, fileName, content = std::move(content), priority, reportTo, &registry] {
        LowerPriority(priority);
        std::string error;
        bool ok = false;
        try {
            ok = WriteFileAtomically(fileName, content(), &error);
        } catch (const std::exception& e) {  // out of memory for the text
            error = e.what();
        }
        if (!ok && reportTo != 0)
            PostMessage(reportTo, WM_WRITE_FAILED, 0, 0,
                        MakeMessageBlock(std::string("Could not write ") + fileName + ": " + error));
        std::lock_guard done(registry.WriterLock);
        --registry.PendingWriteCount;
        self->Finished = true;
    });
    registry.Jobs.push_back(std::move(job));
}

int32_t PendingWriteCount() {
    std::lock_guard lock(Registry().WriterLock);
    return Registry().PendingWriteCount;
}

void WaitForPendingWrites() {
    Registry().JoinAll();
}

}  // namespace quib
