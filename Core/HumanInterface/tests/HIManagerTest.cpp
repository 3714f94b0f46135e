/*
 * Checks the registry that creates, lists, saves and frees input mappers, working on real mapping
 * files in a temporary folder. A listener on the same event system notes the value of a change
 * event and how many mappers the registry lists at that moment. Tests give mappers distinct keys,
 * let the registry save, and read the files back with a separate mapper, so the key found tells
 * who wrote a file. The two longest tests run tables of intact and damaged user files through
 * creation, removal and what is left on disk.
 */
#include "HIManager.h"
#include "EventHandler.h"
#include "EventSystem.h"
#include "HIInputMapper.h"
#include "InputMappersChangedEvent.h"
#include "InputTestSupport.h"
#include "LogCapture.h"
#include "QtEventClassifier.h"
#include "RegularFile.h"
#include "TempDir.h"

#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

namespace {

using HI::ActionDescription;
using HI::InputEvent;
using HI::InputMapper;
namespace fs = std::filesystem;

// Records every type-32 event and what the registry lists at that moment.
class ChangeListener : public EventHandler
{
public:
    ChangeListener(EventSystem* events, HIManager* registry)
        : EventHandler(events, "listener", EventType::InputMappersChanged)
        , m_registry(registry)
    {}
    bool handleEvent(Event& event) override
    {
        // The cast needs no check because the handler is registered for this one event type.
        values.push_back(static_cast<HI::InputMappersChangedEvent&>(event).value);
        // Asked during the dispatch, so it shows whether the list is changed before the
        // announcement: after the first creation it already has to be 1.
        listed.push_back(m_registry->getInputMappers().size());
        if (onEvent)
            onEvent();
        return true;
    }
    std::vector<std::uint32_t> values;
    std::vector<std::size_t> listed;
    // Optional hook to look at other state while the event is under way. The removal test uses it
    // to see whether the removed mappers still exist.
    std::function<void()> onEvent;

private:
    HIManager* m_registry;
};

class HIManagerTest : public ::testing::Test
{
protected:
    HIManagerTest()
        : location((dir.path() / "default").string(), (dir.path() / "user").string(), "binding.xml", "Scenescope")
    {}

    // One action per mapper is enough here: its primary key identifies the mapper that wrote a
    // file.
    std::vector<ActionDescription> actions(ActionRecorder& handler) { return {{0, "toggle wireframe", 0, &handler}}; }

    HI::InputMapper* create(ActionRecorder& handler, const ConfigFileLocation& where)
    {
        return registry.createInputMapper(&handler, actions(handler), nullptr, where);
    }

    // Gives access to the live mapping, so assigning to the result rebinds the mapper without
    // going through the registry.
    static InputEvent& firstBinding(InputMapper* mapper) { return mapper->getMapping().actions.front().primary; }
    static InputEvent key(int code)
    {
        InputEvent e;
        e.m_type = HI::Key;
        e.m_key = code;
        return e;
    }

    // The key bound in a mapping file, -1 when there is none.
    int keyInFile(const std::string& path)
    {
        // The reader has no event system and is unknown to the registry, so looking into a file
        // neither lists a mapper nor announces one.
        ActionRecorder reader("OSGViewerWindow");
        InputMapper mapper(nullptr, nullptr, &reader, actions(reader));
        if (!fs::exists(path))
            return -1;
        mapper.loadBindings(path);
        return mapper.getActions().front().primary.m_key;
    }

    // The keys bound as primary bindings of the viewer's two actions in a mapping file.
    std::vector<int> keysInFile(const std::string& path)
    {
        ActionRecorder reader("OSGViewerWindow");
        InputMapper mapper(nullptr, nullptr, &reader,
                           {{0, "toggle wireframe", ActionDescription::Plain, &reader},
                            {1, "toggle statistics", ActionDescription::Plain, &reader}});
        std::vector<int> keys;
        // An empty result means that the load failed. It cannot be mistaken for a file without
        // bindings, which still gives two entries.
        if (!mapper.getMapping().loadFromFile(path))
            return keys;
        for (const auto& action : mapper.getActions())
            keys.push_back(action.primary.m_key);
        return keys;
    }

    // A key pressed and released on the view, as its filter hands the events on.
    void typeKey(int code)
    {
        // Both halves are sent because a plain action runs at the release of its key.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier);
            QtEventRecord record;
            record.type = EventType::Input;
            // A failed assertion leaves this helper, not the calling test, which then goes on
            // without the key having been handed over.
            ASSERT_TRUE(fillQtInputEvent(nullptr, &event, record));
            events.dispatch(record);
        }
    }

    // The suffix belongs to the folder, not to the file name: "_2" gives
    // user/Scenescope_2/binding.xml.
    std::string userFile(const std::string& suffix) const
    {
        return (dir.path() / "user" / ("Scenescope" + suffix) / "binding.xml").string();
    }

    VyrTest::LogCapture log;
    // The order of the members matters: the location is built from the folder, the registry from
    // the event system, and the listener from both. In reverse, the listener goes first and does
    // not see the end of the registry.
    VyrTest::TempDir dir;
    ConfigFileLocation location;
    EventSystem events;
    HIManager registry{&events};
    ChangeListener listener{&events, &registry};
};

TEST_F(HIManagerTest, CreationLoadsTheUserFileBeforeTheDefaultAndAnnounces)
{
    ActionRecorder writer("OSGViewerWindow");
    // Stands outside the registry, so writing files with it causes no announcement and takes no
    // path away from the mapper under test.
    InputMapper defaults(nullptr, nullptr, &writer, actions(writer));
    firstBinding(&defaults) = key(Qt::Key_D);
    defaults.saveBindings(location.getDefaultPath());

    ActionRecorder first("OSGViewerWindow");
    InputMapper* mapper = create(first, location);
    EXPECT_EQ(firstBinding(mapper).m_key, Qt::Key_D);
    EXPECT_EQ(registry.getInputMappers(), std::list<InputMapper*>{mapper});
    EXPECT_EQ(listener.values, std::vector<std::uint32_t>{1});
    EXPECT_EQ(listener.listed, std::vector<std::size_t>{1});

    // Once a user file exists it wins, even over a newer default file.
    registry.removeInputMapper(&first);
    // The user file gets U first and the default file gets N afterwards. A choice by the time of
    // writing would therefore give N.
    firstBinding(&defaults) = key(Qt::Key_U);
    defaults.saveBindings(location.getUserPath());
    firstBinding(&defaults) = key(Qt::Key_N);
    defaults.saveBindings(location.getDefaultPath());
    EXPECT_EQ(firstBinding(create(first, location)).m_key, Qt::Key_U);
}

TEST_F(HIManagerTest, EqualNamesGetNumberedUserFiles)
{
    ActionRecorder a("OSGViewerWindow"), b("OSGViewerWindow"), c("OSGViewerWindow");
    InputMapper* ma = create(a, location);
    InputMapper* mb = create(b, location);
    InputMapper* mc = create(c, location);
    firstBinding(ma) = key(Qt::Key_A);
    firstBinding(mb) = key(Qt::Key_B);
    firstBinding(mc) = key(Qt::Key_C);
    // The three mappers were given the same location. With a shared path, the last one saved would
    // overwrite the others and the checks would find one key three times.
    registry.saveAll();
    EXPECT_EQ(keyInFile(userFile("")), Qt::Key_A);
    EXPECT_EQ(keyInFile(userFile("_2")), Qt::Key_B);
    EXPECT_EQ(keyInFile(userFile("_3")), Qt::Key_C);
}

TEST_F(HIManagerTest, NewMapperTakesTheLowestFreeSuffix)
{
    // After the first of two is removed, a new one must not share the second one's file.
    ActionRecorder a("OSGViewerWindow"), b("OSGViewerWindow"), c("OSGViewerWindow");
    create(a, location);
    InputMapper* mb = create(b, location);
    firstBinding(mb) = key(Qt::Key_B);
    // This frees the path without a suffix while "_2" stays taken. The removal also writes that
    // file, so a path counts as free by its live mappers, not by what is on disk.
    registry.removeInputMapper(&a);

    // One mapper is alive at this point, so numbering by count would give "_2" and overwrite the
    // bindings of the other one.
    InputMapper* mc = create(c, location);
    firstBinding(mc) = key(Qt::Key_C);
    registry.saveAll();
    EXPECT_EQ(keyInFile(userFile("")), Qt::Key_C);
    EXPECT_EQ(keyInFile(userFile("_2")), Qt::Key_B);

    // Different handler names aimed at one file do not share it either.
    ActionRecorder overlay("CoordinateSystemOverlay");
    // Both lower paths belong to live mappers, so this one has to move on to "_3" although its
    // handler has another name.
    InputMapper* mo = create(overlay, location);
    firstBinding(mo) = key(Qt::Key_O);
    registry.saveAll();
    EXPECT_TRUE(fs::exists(userFile("_3")));
    EXPECT_EQ(keyInFile(userFile("_2")), Qt::Key_B);
    EXPECT_EQ(keyInFile(userFile("")), Qt::Key_C);
}

TEST_F(HIManagerTest, RemovalSavesEachMapperOfTheHandlerAndAnnounces)
{
    ActionRecorder viewer("OSGViewerWindow"), other("Selection");
    InputMapper* first = create(viewer, location);
    QObject secondView;
    // A second mapper for the same handler, told apart by its view. Removal goes by handler and
    // has to take both.
    InputMapper* second = registry.createInputMapper(&viewer, actions(viewer), &secondView, location);
    InputMapper* kept = create(other, location);
    firstBinding(first) = key(Qt::Key_1);
    firstBinding(second) = key(Qt::Key_2);
    // The three creations were announced as well; clearing leaves the removal as the one thing
    // recorded.
    listener.values.clear();
    listener.listed.clear();

    bool keptAlive = false;
    // Looked up inside the event: a listener that keeps a pointer to a removed mapper can still
    // drop it before the mapper is freed.
    listener.onEvent = [&] { keptAlive = events.findHandler("InputMapper ('OSGViewerWindow')") != nullptr; };
    registry.removeInputMapper(&viewer);
    EXPECT_EQ(keyInFile(userFile("")), Qt::Key_1);
    EXPECT_EQ(keyInFile(userFile("_2")), Qt::Key_2);
    EXPECT_EQ(registry.getInputMappers(), std::list<InputMapper*>{kept});
    // Announced with the removed mappers already unlisted but not yet freed.
    EXPECT_EQ(listener.values, std::vector<std::uint32_t>{1});
    EXPECT_EQ(listener.listed, std::vector<std::size_t>{1});
    EXPECT_TRUE(keptAlive);
    // Both removed mappers were registered under this name, so null means that neither is left.
    EXPECT_EQ(events.findHandler("InputMapper ('OSGViewerWindow')"), nullptr);

    // A handler without mappers: only the announcement.
    listener.onEvent = nullptr;
    registry.removeInputMapper(&viewer);
    EXPECT_EQ(listener.values.size(), 2u);
    EXPECT_EQ(registry.getInputMappers().size(), 1u);
}

TEST_F(HIManagerTest, InvalidLocationIsNeverWritten)
{
    // Without folders the paths would be "/<plug-in>/<file>", under the file-system root. A
    // plug-in name that spells this test's folder from the root puts such a path inside the
    // folder, so a faulty save writes nowhere else.
    const fs::path inside = dir.path() / "plugin";
    // Dropping the root turns a path like "/tmp/x/plugin" into "tmp/x/plugin"; with a slash put in
    // front again it is the folder inside the test directory.
    const ConfigFileLocation invalid("", "", "binding.xml", inside.relative_path().string());
    // These are assertions that stop the test: should the paths come out differently, nothing may
    // be saved at all, because it could land outside the temporary folder.
    ASSERT_FALSE(invalid.isValid());
    ASSERT_EQ(fs::path(invalid.getUserPath()), inside / "binding.xml");
    ASSERT_EQ(fs::path(invalid.getDefaultPath()), inside / "binding.xml");

    ActionRecorder viewer("OSGViewerWindow");
    InputMapper* mapper = create(viewer, invalid);
    firstBinding(mapper) = key(Qt::Key_Z);
    registry.saveAll();
    registry.saveAllAsDefaults();
    registry.removeInputMapper(&viewer);
    // Neither saving for the user, nor saving as defaults, nor the save at removal may create even
    // the folder.
    EXPECT_FALSE(fs::exists(inside));
}

TEST_F(HIManagerTest, SaveAllResetAndDefaults)
{
    ActionRecorder viewer("OSGViewerWindow");
    InputMapper* mapper = create(viewer, location);
    firstBinding(mapper) = key(Qt::Key_S);
    registry.saveAllAsDefaults();
    EXPECT_EQ(keyInFile(location.getDefaultPath()), Qt::Key_S);
    // Saving as defaults must not create a user file, which would then take precedence at the next
    // creation.
    EXPECT_FALSE(fs::exists(location.getUserPath()));

    firstBinding(mapper) = key(Qt::Key_T);
    registry.saveAll();
    EXPECT_EQ(keyInFile(location.getUserPath()), Qt::Key_T);

    // Three sources now differ: Q in memory, T in the user file and S in the default file. The S
    // expected below shows that the reset reads the defaults.
    firstBinding(mapper) = key(Qt::Key_Q);
    registry.resetAllToDefault();
    EXPECT_EQ(firstBinding(mapper).m_key, Qt::Key_S);

    // The creation was announced too, so the count is compared with its value just before the
    // call.
    const std::size_t announced = listener.values.size();
    registry.notifyChanged();
    EXPECT_EQ(listener.values.size(), announced + 1);
}

// A user file refused when the mapper was made may hold the user's own bindings with one typo: the
// save at removal (the program's end) keeps it beside the file it writes, and the next start reads
// that file. Missing files and files read without fault are written as before.
TEST_F(HIManagerTest, AUserFileRefusedAtCreationIsKeptBesideTheOneSavedAtRemoval)
{
    std::string good;
    {
        ActionRecorder writer("OSGViewerWindow");
        InputMapper mine(nullptr, nullptr, &writer, actions(writer));
        firstBinding(&mine) = key(Qt::Key_M);
        mine.saveBindings(dir.file("mine.xml"));
        good = VyrTest::readFile(dir.file("mine.xml"));
    }
    const std::string listed = "<count>1</count>";
    // The damaged variants are made by replacing literal text in this file. Its form is checked
    // here first, so that a changed layout is reported as such.
    ASSERT_NE(good.find(listed), std::string::npos);
    std::string badValue = good;
    // Puts a letter in front of the number, so the element is in place but its value cannot be
    // read as one.
    badValue.replace(badValue.find("<m_key>"), 7, "<m_key>x");
    std::string misnamed = good;
    // Both tags are renamed alike, so the element is closed properly and its name is the single
    // fault.
    misnamed.replace(misnamed.find("<m_key>"), 7, "<m_kez>");
    misnamed.replace(misnamed.find("</m_key>"), 8, "</m_kez>");
    std::string misclosed = good;
    // Here the closing tag alone is changed, so the fault lies behind the entries and the element
    // names before it are right.
    misclosed.replace(misclosed.find("</map>"), 6, "</mop>");
    std::string badCount = good;
    // The number is 2 to the power of 64, less one, the largest unsigned 64-bit value; no list can
    // hold that many entries.
    badCount.replace(badCount.find(listed), listed.size(), "<count>18446744073709551615</count>");
    // With a fixed seed the generator gives the same sequence on each run, so a failure can be
    // repeated with the same bytes.
    std::mt19937 random(7);
    std::string noise(2048, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xff);

    const std::uint64_t overSize = Util::RegularFile::MaxSettingsBytes + 1;
    const struct
    {
        const char* what;
        bool there;
        std::string bytes;
        std::uint64_t size; // when not 0, the bytes padded to this size (sparse)
        // Null where the file must not be refused. This also decides which of the two sets of
        // expectations applies after the removal.
        const char* refusal;
    } cases[] = {
        {"missing", false, "", 0, nullptr},
        {"read without fault", true, good, 0, nullptr},
        {"one bad value", true, badValue, 0, "Failed loading '"},
        {"a misnamed element", true, misnamed, 0, "it has the element 'm_kez' where 'm_key' belongs"},
        {"a misnamed closing tag of the mapping", true, misclosed, 0, "the element 'map' is closed by '</mop>'"},
        {"a list count its size cannot hold", true, badCount, 0, "Failed loading '"},
        {"random bytes", true, noise, 0, "XML exception for '"},
        {"more than 16 MiB", true, good, overSize, "is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string user = location.getUserPath();
        const std::string kept = user + ".refused";
        // The round before left a saved file and perhaps a kept one. Without this, the missing
        // case could find a file and a stale copy could pass for a new one.
        fs::remove_all(dir.path() / "user");
        if (c.there) {
            dir.write("user/Scenescope/binding.xml", c.bytes);
            if (c.size)
                fs::resize_file(user, c.size);
        }
        // Taken before the mapper is made, to be compared with the size of the kept file after the
        // removal.
        const std::uintmax_t size = c.there ? fs::file_size(user) : 0;
        log.clear();
        ActionRecorder viewer("OSGViewerWindow");
        InputMapper* mapper = create(viewer, location);
        if (c.refusal) {
            EXPECT_TRUE(log.contains(c.refusal)) << ::testing::PrintToString(log.lines());
        }
        // F5 occurs in none of the prepared files, so finding it later proves that the file was
        // written by the removal.
        firstBinding(mapper) = key(Qt::Key_F5);

        // Drops what the creation logged, so that a warning found below comes from the removal.
        log.clear();
        registry.removeInputMapper(&viewer);
        const std::string warning = log.find("was refused when it was read");
        if (c.refusal) {
            // Searching backwards from position 0 can match at the very start alone, so a result
            // of 0 means that the line begins with its level.
            EXPECT_EQ(warning.rfind("WARN ", 0), 0u) << warning;
            EXPECT_NE(warning.find("'" + user + "'"), std::string::npos) << warning;
            EXPECT_NE(warning.find("'" + kept + "'"), std::string::npos) << warning;
            ASSERT_TRUE(fs::exists(kept));
            EXPECT_EQ(fs::file_size(kept), size);
            // Compares the written bytes; for the padded case the size check above covers the
            // rest.
            EXPECT_EQ(VyrTest::readFile(kept).substr(0, c.bytes.size()), c.bytes);
        } else {
            EXPECT_EQ(warning, "");
            EXPECT_FALSE(fs::exists(kept));
        }

        // The next start reads the file saved.
        log.clear();
        ActionRecorder next("OSGViewerWindow");
        EXPECT_EQ(firstBinding(create(next, location)).m_key, Qt::Key_F5);
        EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
        // This mapper read its file without fault, so its removal has nothing to put aside and
        // must not warn again.
        registry.removeInputMapper(&next);
        EXPECT_FALSE(log.contains("was refused"));
    }
}

// The viewer's shipped bindings, with the actions its window declares. A user's copy that gives
// nothing (one typo) leaves the shipped defaults in force for the session and in the file written at
// the end, with the user's file kept beside; one whose fault comes only after its entries (a
// misnamed "</map>") keeps the user's own bindings. A missing user file reads the defaults without
// a word.
TEST_F(HIManagerTest, TheDefaultsStandInForAUserFileThatGaveNothing)
{
    const std::string shipped = VyrTest::readFile(VYR_SHIPPED_CONFIG_DIR "/Scenescope/binding.xml");
    // The numbers are the key codes of the letters: 87 is W, 83 is S, and the 70 used below is F.
    const std::string onW = "<m_key>87</m_key>";
    ASSERT_NE(shipped.find(onW), std::string::npos);
    ASSERT_NE(shipped.find("<m_key>83</m_key>"), std::string::npos);
    // Works on its own copy, so the shipped text stays intact for the comparison at the end. When
    // the text to replace is absent, the expectation names it before replace throws.
    auto edited = [&](const std::string& what, const std::string& by, std::string file) {
        EXPECT_NE(file.find(what), std::string::npos) << what;
        return file.replace(file.find(what), what.size(), by);
    };
    // The user's wireframe key F differs from the shipped W, so the key in force tells which of
    // the two files the bindings came from.
    const std::string mineOnF = edited(onW, "<m_key>70</m_key>", shipped);
    dir.write("default/Scenescope/binding.xml", shipped);
    const std::string defaults = location.getDefaultPath();
    const std::string user = location.getUserPath();
    const std::string inForce =
        "The bindings of '" + user + "' are not read; the defaults of '" + defaults + "' are in force.";

    const struct
    {
        const char* what;
        const char* file; // the user's file; null: none
        std::string bytes;
        int wireframeKey; // the key that toggles the wireframe, in the session and in the file written
        const char* failure;
    } cases[] = {
        {"missing", nullptr, "", Qt::Key_W, nullptr},
        {"read without fault", "user/Scenescope/binding.xml", mineOnF, Qt::Key_F, nullptr},
        {"a misnamed element", "user/Scenescope/binding.xml", edited(onW, "<m_kez>87</m_kez>", shipped), Qt::Key_W,
         "it has the element 'm_kez' where 'm_key' belongs"},
        {"a misnamed closing tag of the mapping", "user/Scenescope/binding.xml", edited("</map>", "</mop>", mineOnF),
         Qt::Key_F, "the element 'map' is closed by '</mop>'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "user");
        if (c.file)
            dir.write(c.file, c.bytes);
        log.clear();
        ActionRecorder viewer("OSGViewerWindow");
        registry.createInputMapper(&viewer,
                                   {{0, "toggle wireframe", ActionDescription::Plain, &viewer},
                                    {1, "toggle statistics", ActionDescription::Plain, &viewer}},
                                   nullptr, location);
        if (c.failure) {
            const std::string failed = log.find("Failed loading '" + user + "': ");
            EXPECT_EQ(failed.rfind("ERROR ", 0), 0u) << ::testing::PrintToString(log.lines());
            EXPECT_NE(failed.find(c.failure), std::string::npos) << failed;
        }
        // A failure with W means that the user's file gave nothing. A failure with F means that
        // its entries had been applied before the fault was met, and then the log must not claim
        // that the defaults are in force.
        const bool defaultsStandIn = c.failure && c.wireframeKey == Qt::Key_W;
        const std::string warning = log.find(inForce);
        EXPECT_EQ(!warning.empty(), defaultsStandIn) << ::testing::PrintToString(log.lines());
        // When the message is not expected, the line found is empty and the search gives npos.
        EXPECT_EQ(warning.rfind("WARN ", 0), defaultsStandIn ? 0u : std::string::npos) << warning;
        if (!c.failure) {
            EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
        }

        // The keys of the session.
        for (int keyCode : {Qt::Key_W, Qt::Key_F, Qt::Key_S})
            typeKey(keyCode);
        // One of W and F is bound in a given case, and S in all of them, so three typed keys give
        // two actions. Which of the two ran the first action shows in the file read below.
        EXPECT_EQ(viewer.kinds(), (std::vector<std::string>{"action 0", "action 1"}));

        // The file written at the end, and the user's own kept beside it.
        log.clear();
        registry.removeInputMapper(&viewer);
        EXPECT_EQ(keysInFile(user), (std::vector<int>{c.wireframeKey, Qt::Key_S}));
        // A file with a failure is kept even when its entries were taken over, as with the
        // misnamed "</map>".
        EXPECT_EQ(fs::exists(user + ".refused"), c.failure != nullptr);
        if (c.failure) {
            EXPECT_EQ(VyrTest::readFile(user + ".refused"), c.bytes);
        }
        // Standing in for the user's file must not alter the defaults: what the removal writes
        // goes to the user path alone.
        EXPECT_EQ(VyrTest::readFile(defaults), shipped);
    }
}

TEST(HIManager, DestructionDeletesWithoutSavingOrAnnouncing)
{
    VyrTest::TempDir dir;
    EventSystem events;
    ActionRecorder viewer("OSGViewerWindow");
    const ConfigFileLocation location(dir.str() + "/default", dir.str() + "/user", "binding.xml", "Scenescope");
    auto registry = std::make_unique<HIManager>(&events);
    ChangeListener listener(&events, registry.get());
    registry->createInputMapper(&viewer, {{0, "toggle wireframe", 0, &viewer}}, nullptr, location);
    // The listener and the mapper. This makes sure that there was something for the destruction to
    // take out.
    EXPECT_EQ(events.getHandlers().size(), 2u);
    listener.values.clear();

    // The registry ends while the listener is still registered, so an announcement would be
    // recorded.
    registry.reset();
    EXPECT_EQ(events.getHandlers(), std::vector<EventHandler*>{&listener});
    EXPECT_TRUE(listener.values.empty());
    // In contrast to removeInputMapper, destruction writes no file. Bindings changed since the
    // last save are lost unless saveAll is called first.
    EXPECT_FALSE(fs::exists(location.getUserPath()));
}

} // namespace
