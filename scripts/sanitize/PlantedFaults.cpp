// Faults of the project's own kind, planted on purpose: a sanitizer run uses them to show that
// its suppression lists still let such faults through (see CMakeLists.txt beside this file).
//   planted_faults leak   leaks a QObject of ours together with the child and the buffer it owns
//   planted_faults import-leak
//                         reads a model through a file system for the mesh import library that
//                         never frees the streams it makes, and never frees the scene it takes
//                         over from the importer
//   planted_faults race   bumps plain counters from a QThread and a thread-pool worker while a
//                         timer slot on the main thread's event loop bumps them too, and one from
//                         a thread that hands lines to a slot by name through queued calls (as
//                         the log console takes its lines) while that slot bumps it too; writes
//                         the bytes of a QByteArray on a thread that the timer slot reads; and
//                         touches events after posting them to the main thread, whose event loop
//                         reads them as it deletes them
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <assimp/DefaultIOStream.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

class PlantedStream : public Assimp::DefaultIOStream
{
public:
    PlantedStream(FILE* file, const std::string& name)
        : Assimp::DefaultIOStream(file, name)
    {}
};

__attribute__((noinline)) Assimp::IOStream* openPlantedStream(const char* file, const char* mode)
{
    FILE* stream = std::fopen(file, mode);
    return stream ? new PlantedStream(stream, file) : nullptr;
}

// Hands the import library streams of its own and, the fault, never frees them.
class PlantedFileSystem : public Assimp::DefaultIOSystem
{
public:
    Assimp::IOStream* Open(const char* file, const char* mode) override { return openPlantedStream(file, mode); }
    void Close(Assimp::IOStream*) override {}
};

__attribute__((noinline)) const aiScene* importPlantedScene(const std::string& path)
{
    Assimp::Importer importer;
    importer.SetIOHandler(new PlantedFileSystem);
    if (!importer.ReadFile(path, 0))
        return nullptr;
    return importer.GetOrphanedScene();
}

__attribute__((noinline)) int plantImportLeaks()
{
    char path[] = "/tmp/planted_faults_XXXXXX.obj";
    const int fd = ::mkstemps(path, 4);
    if (fd < 0)
        return 2;
    const char model[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const bool written = ::write(fd, model, sizeof(model) - 1) == static_cast<ssize_t>(sizeof(model) - 1);
    ::close(fd);
    const aiScene* scene = written ? importPlantedScene(path) : nullptr;
    ::unlink(path);
    if (!scene) {
        std::fprintf(stderr, "planted_faults: the model was not read\n");
        return 2;
    }
    return 0;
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

// Shared by the line sender and the slot that takes its lines.
int queuedCounter = 0;
std::atomic<int> queuedBumps{0};

__attribute__((noinline)) void bumpFromQueuedSlot(const std::string& line)
{
    queuedCounter += static_cast<int>(line.size());
    queuedBumps.fetch_add(1, std::memory_order_relaxed);
}

// Takes lines the way the console does: a copy of each as the argument of a queued call by name.
class LineReceiver : public QObject
{
    Q_OBJECT

public slots:
    void takeLine(std::string line) { bumpFromQueuedSlot(line); }
};

__attribute__((noinline)) void bumpFromLineSender(LineReceiver* receiver)
{
    while (!stop.load(std::memory_order_relaxed)) {
        ++queuedCounter;
        QMetaObject::invokeMethod(receiver, "takeLine", Qt::QueuedConnection, Q_ARG(std::string, std::string(40, 'x')));
        QThread::usleep(200);
    }
}

// Written by a thread, read by the timer slot: the same bytes, through the array's own accessors.
QByteArray sharedBytes(64, 'a');
std::atomic<int> byteBumps{0};
int bytesRead = 0;

__attribute__((noinline)) void writeSharedBytes()
{
    while (!stop.load(std::memory_order_relaxed)) {
        sharedBytes[byteBumps.load(std::memory_order_relaxed) % 64] = 'b';
        byteBumps.fetch_add(1, std::memory_order_relaxed);
        QThread::usleep(200);
    }
}

__attribute__((noinline)) void readSharedBytes()
{
    for (int i = 0; i < 64; ++i)
        bytesRead += sharedBytes.at(i);
}

// An event its sender touches after posting it. Its destructor, which the receiving thread's event
// loop runs once it delivered the event, reads what was touched; it waits (without any ordering)
// until the touch is done, so the event is never freed before it.
class PlantedEvent : public QEvent
{
public:
    PlantedEvent()
        : QEvent(QEvent::User)
    {}
    ~PlantedEvent() override;

    int value = 0;
    std::atomic<bool> touched{false};
};

int postedSum = 0;
std::atomic<int> postedBumps{0};

PlantedEvent::~PlantedEvent()
{
    while (!touched.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    postedSum += value;
}

__attribute__((noinline)) void touchAfterPosting(QObject* receiver)
{
    while (!stop.load(std::memory_order_relaxed)) {
        auto* event = new PlantedEvent;
        QCoreApplication::postEvent(receiver, event);
        event->value = 1;
        event->touched.store(true, std::memory_order_relaxed);
        postedBumps.fetch_add(1, std::memory_order_relaxed);
        QThread::usleep(200);
    }
}

class PlantedThread : public QThread
{
protected:
    void run() override { bumpFromThread(); }
};

int plantRace(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<std::string>("std::string");
    LineReceiver receiver;
    PlantedThread thread;
    thread.start();
    QThreadPool::globalInstance()->start(bumpFromPoolWorker);
    std::thread sender(bumpFromLineSender, &receiver);
    std::thread byteWriter(writeSharedBytes);
    QObject eventReceiver;
    std::thread eventSender(touchAfterPosting, &eventReceiver);
    // The slot bumps both counters and reads the bytes until every worker is bumping its own, the
    // queued slot is taking lines and events are arriving, and a while after, however late a
    // loaded machine starts them.
    QTimer timer;
    int afterwards = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        bumpFromTimer();
        readSharedBytes();
        const bool running =
            threadBumps.load(std::memory_order_relaxed) > 10 && poolBumps.load(std::memory_order_relaxed) > 10
            && queuedBumps.load(std::memory_order_relaxed) > 10 && byteBumps.load(std::memory_order_relaxed) > 10
            && postedBumps.load(std::memory_order_relaxed) > 10;
        if (running && ++afterwards > 20)
            app.quit();
    });
    timer.start(1);
    app.exec();
    stop = true;
    sender.join();
    byteWriter.join();
    eventSender.join();
    // Events still queued are deleted with their receiver's thread data.
    QCoreApplication::sendPostedEvents(&eventReceiver);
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
    if (argc == 2 && std::strcmp(argv[1], "import-leak") == 0)
        return plantImportLeaks();
    if (argc == 2 && std::strcmp(argv[1], "race") == 0)
        return plantRace(argc, argv);
    std::fprintf(stderr, "usage: %s leak|import-leak|race\n", argv[0]);
    return 2;
}

#include "PlantedFaults.moc"
