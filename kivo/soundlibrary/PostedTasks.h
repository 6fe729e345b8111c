#pragma once
// A poster for hosts without an event loop: the engine's GUI-thread tasks are collected
// from any thread and run when the host calls RunPosted on its own thread.
#include <functional>
#include <mutex>
#include <vector>

#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::SoundLibrary {

class CPostedTasks {
public:
    CSoundLibrary::TPoster Poster()
    {
        return [this](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        };
    }
    // Runs the tasks posted so far; tasks they post wait for the next call.
    void RunPosted()
    {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks)
            task();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

}  // namespace Kivo::SoundLibrary
