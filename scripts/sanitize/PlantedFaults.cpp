// Faults of the project's own kind, planted on purpose: a sanitizer run uses them to show that
// its suppression lists still let such faults through (see CMakeLists.txt beside this file).
//   planted_faults leak   leaks a QObject of ours together with the child and the buffer it owns
//   planted_faults race   bumps plain counters from a QThread and a thread-pool worker while a
//                         timer slot on the main thread's event loop bumps them too
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class PlantedObject : public QObject
{
public:
    PlantedObject()
        : buffer(4096, 1)
    {
        new QObject(this);
    }

    std::vector<char> buffer;
};

// Not inlined, so that the reports name these functions.
__attribute__((noinline)) void plantLeak()
{
    new PlantedObject;
}

// Each counter is shared by one worker and the timer slot without any synchronisation.
int threadCounter = 0;
int poolCounter = 0;
std::atomic<bool> stop{false};
// How far each side got, read relaxed: no ordering between the planted accesses comes from them.
std::atomic<int> threadBumps{0};
std::atomic<int> poolBumps{0};

void bumpWhileRunning(int& counter, std::atomic<int>& bumps)
{
    while (!stop.load(std::memory_order_relaxed)) {
        ++counter;
        bumps.fetch_add(1, std::memory_order_relaxed);
        QThread::usleep(200);
    }
}

__attribute__((noinline)) void bumpFromThread()
{
    bumpWhileRunning(threadCounter, threadBumps);
}

__attribute__((noinline)) void bumpFromPoolWorker()
{
    bumpWhileRunning(poolCounter, poolBumps);
}

__attribute__((noinline)) void bumpFromTimer()
{
    ++threadCounter;
    ++poolCounter;
}

class PlantedThread : public QThread
{
protected:
    void run() override { bumpFromThread(); }
};

int plantRace(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PlantedThread thread;
    thread.start();
    QThreadPool::globalInstance()->start(bumpFromPoolWorker);
    // The slot bumps both counters until both workers are bumping theirs, and a while after,
    // however late a loaded machine starts them.
    QTimer timer;
    int afterwards = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        bumpFromTimer();
        const bool running =
            threadBumps.load(std::memory_order_relaxed) > 10 && poolBumps.load(std::memory_order_relaxed) > 10;
        if (running && ++afterwards > 20)
            app.quit();
    });
    timer.start(1);
    app.exec();
    stop = true;
    thread.wait();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "leak") == 0) {
        plantLeak();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "race") == 0)
        return plantRace(argc, argv);
    std::fprintf(stderr, "usage: %s leak|race\n", argv[0]);
    return 2;
}
