#ifndef DETECTPOOL_H
#define DETECTPOOL_H

// Worker threads for the detection runs of the cameras of one step: every camera has its own
// engine, frames and templates, so their runs go side by side, and the caller waits for the last.
// The caller runs jobs itself while it waits and processes no events meanwhile, so nothing of
// the GUI thread (painting, grabbing) touches a frame while a job works on it.
//
// Built on the standard library's threads, mutex and condition variable (not Qt's), so the
// thread sanitizer sees every hand-over between the caller and the workers.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class DetectPool
{
public:
    // Starts `workers` threads (0: the caller runs every job alone).
    explicit DetectPool(int workers);
    ~DetectPool();
    DetectPool(const DetectPool&) = delete;
    DetectPool& operator=(const DetectPool&) = delete;

    // The pool of the program: one worker for each core but the caller's, at most seven (eight
    // cameras at most), made on first use.
    static DetectPool& instance();

    // Runs every job once, on the workers and on the calling thread, and returns when all of
    // them have ended. When a job throws, the others still run to their end and the first
    // exception is thrown again here. One batch at a time: a second caller waits for the first.
    void run(const std::vector<std::function<void()>>& jobs);

    // run() for detection jobs, with OpenCV's own loops inside them kept in the job's thread:
    // the cameras already fill the cores, and OpenCV's workers on top of them would only compete
    // for them. (The batch runs inside one OpenCV parallel region of a single stripe, and OpenCV
    // runs the loops it meets while a region is open one after the other.)
    void runDetections(const std::vector<std::function<void()>>& jobs);

    int workers() const { return int(m_threads.size()); }

private:
    void work();
    // Runs jobs of the current batch until none is left to take; with m_mutex held on entry
    // and on return.
    void takeJobs(std::unique_lock<std::mutex>& lock);

    std::mutex m_runMutex; // one batch at a time
    std::mutex m_mutex;    // guards everything below
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::vector<std::function<void()>>* m_batch = nullptr;
    std::size_t m_next = 0;
    std::size_t m_unfinished = 0;
    std::exception_ptr m_error;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

#endif // DETECTPOOL_H
