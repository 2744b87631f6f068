/*
 * Spreads a batch of jobs over waiting threads and the caller, which all draw from one shared
 * index. run() publishes a pointer to the caller's vector under m_mutex, and takeJobs(), used by
 * both sides, releases that mutex only while a job executes. The job that brings m_unfinished to 0
 * signals m_done; run() then withdraws the pointer and rethrows any kept exception.
 */
#include "vision/detectpool.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

DetectPool::DetectPool(int workers)
{
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

DetectPool::~DetectPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

DetectPool& DetectPool::instance()
{
    // 16 reported threads give 15, cut to 7; a report of 1 or 0 (unknown) gives no workers.
    static DetectPool pool(std::clamp(int(std::thread::hardware_concurrency()) - 1, 0, 7));
    return pool;
}

void DetectPool::run(const std::vector<std::function<void()>>& jobs)
{
    if (jobs.empty())
        return;
    std::lock_guard<std::mutex> batch(m_runMutex);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_batch = &jobs;
    m_next = 0;
    m_unfinished = jobs.size();
    m_error = nullptr;
    if (jobs.size() > 1)
        m_wake.notify_all();
    takeJobs(lock);
    // An exhausted index is not enough to return: workers may still be executing jobs they took
    // from the caller's vector.
    m_done.wait(lock, [this] { return m_unfinished == 0; });
    m_batch = nullptr;
    std::exception_ptr error = m_error;
    m_error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void DetectPool::runDetections(const std::vector<std::function<void()>>& jobs)
{
    if (jobs.size() < 2) {
        run(jobs);
        return;
    }
    cv::parallel_for_(cv::Range(0, 1), [this, &jobs](const cv::Range&) { run(jobs); });
}

void DetectPool::takeJobs(std::unique_lock<std::mutex>& lock)
{
    while (m_batch && m_next < m_batch->size()) {
        const std::function<void()>& job = (*m_batch)[m_next++];
        lock.unlock();
        std::exception_ptr error;
        try {
            if (job)
                job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !m_error)
            m_error = error;
        if (--m_unfinished == 0)
            m_done.notify_all();
    }
}

void DetectPool::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || (m_batch && m_next < m_batch->size()); });
        if (m_stopping)
            return;
        takeJobs(lock);
    }
}
