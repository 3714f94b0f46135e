#include "HIManager.h"
#include "EventHandler.h"
#include "EventSystem.h"
#include "HIInputMapper.h"
#include "InputMappersChangedEvent.h"
#include "InputTestSupport.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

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
        values.push_back(static_cast<HI::InputMappersChangedEvent&>(event).value);
        listed.push_back(m_registry->getInputMappers().size());
        if (onEvent)
            onEvent();
        return true;
    }
    std::vector<std::uint32_t> values;
    std::vector<std::size_t> listed;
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

    std::vector<ActionDescription> actions(ActionRecorder& handler) { return {{0, "toggle wireframe", 0, &handler}}; }

    HI::InputMapper* create(ActionRecorder& handler, const ConfigFileLocation& where)
    {
        return registry.createInputMapper(&handler, actions(handler), nullptr, where);
    }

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
        ActionRecorder reader("OSGViewerWindow");
        InputMapper mapper(nullptr, nullptr, &reader, actions(reader));
        if (!fs::exists(path))
            return -1;
        mapper.loadBindings(path);
        return mapper.getActions().front().primary.m_key;
    }

    std::string userFile(const std::string& suffix) const
    {
        return (dir.path() / "user" / ("Scenescope" + suffix) / "binding.xml").string();
    }

    VyrTest::LogCapture log;
    VyrTest::TempDir dir;
    ConfigFileLocation location;
    EventSystem events;
    HIManager registry{&events};
    ChangeListener listener{&events, &registry};
};

TEST_F(HIManagerTest, CreationLoadsTheUserFileBeforeTheDefaultAndAnnounces)
{
    ActionRecorder writer("OSGViewerWindow");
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
    registry.removeInputMapper(&a);

    InputMapper* mc = create(c, location);
    firstBinding(mc) = key(Qt::Key_C);
    registry.saveAll();
    EXPECT_EQ(keyInFile(userFile("")), Qt::Key_C);
    EXPECT_EQ(keyInFile(userFile("_2")), Qt::Key_B);

    // Different handler names aimed at one file do not share it either.
    ActionRecorder overlay("CoordinateSystemOverlay");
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
    InputMapper* second = registry.createInputMapper(&viewer, actions(viewer), &secondView, location);
    InputMapper* kept = create(other, location);
    firstBinding(first) = key(Qt::Key_1);
    firstBinding(second) = key(Qt::Key_2);
    listener.values.clear();
    listener.listed.clear();

    bool keptAlive = false;
    listener.onEvent = [&] { keptAlive = events.findHandler("InputMapper ('OSGViewerWindow')") != nullptr; };
    registry.removeInputMapper(&viewer);
    EXPECT_EQ(keyInFile(userFile("")), Qt::Key_1);
    EXPECT_EQ(keyInFile(userFile("_2")), Qt::Key_2);
    EXPECT_EQ(registry.getInputMappers(), std::list<InputMapper*>{kept});
    // Announced with the removed mappers already unlisted but not yet freed.
    EXPECT_EQ(listener.values, std::vector<std::uint32_t>{1});
    EXPECT_EQ(listener.listed, std::vector<std::size_t>{1});
    EXPECT_TRUE(keptAlive);
    EXPECT_EQ(events.findHandler("InputMapper ('OSGViewerWindow')"), nullptr);

    // A handler without mappers: only the announcement.
    listener.onEvent = nullptr;
    registry.removeInputMapper(&viewer);
    EXPECT_EQ(listener.values.size(), 2u);
    EXPECT_EQ(registry.getInputMappers().size(), 1u);
}

TEST_F(HIManagerTest, InvalidLocationIsNeverWritten)
{
    // Without folders the user path would be "/<plug-in>/<file>" at the file-system root.
    const std::string plugin = "VyrInvalidLocation_" + dir.path().filename().string();
    const ConfigFileLocation invalid("", "", "binding.xml", plugin);
    ASSERT_FALSE(invalid.isValid());

    ActionRecorder viewer("OSGViewerWindow");
    InputMapper* mapper = create(viewer, invalid);
    firstBinding(mapper) = key(Qt::Key_Z);
    registry.saveAll();
    registry.saveAllAsDefaults();
    registry.removeInputMapper(&viewer);
    EXPECT_FALSE(fs::exists("/" + plugin));
    fs::remove_all("/" + plugin);
}

TEST_F(HIManagerTest, SaveAllResetAndDefaults)
{
    ActionRecorder viewer("OSGViewerWindow");
    InputMapper* mapper = create(viewer, location);
    firstBinding(mapper) = key(Qt::Key_S);
    registry.saveAllAsDefaults();
    EXPECT_EQ(keyInFile(location.getDefaultPath()), Qt::Key_S);
    EXPECT_FALSE(fs::exists(location.getUserPath()));

    firstBinding(mapper) = key(Qt::Key_T);
    registry.saveAll();
    EXPECT_EQ(keyInFile(location.getUserPath()), Qt::Key_T);

    firstBinding(mapper) = key(Qt::Key_Q);
    registry.resetAllToDefault();
    EXPECT_EQ(firstBinding(mapper).m_key, Qt::Key_S);

    const std::size_t announced = listener.values.size();
    registry.notifyChanged();
    EXPECT_EQ(listener.values.size(), announced + 1);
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
    EXPECT_EQ(events.getHandlers().size(), 2u);
    listener.values.clear();

    registry.reset();
    EXPECT_EQ(events.getHandlers(), std::vector<EventHandler*>{&listener});
    EXPECT_TRUE(listener.values.empty());
    EXPECT_FALSE(fs::exists(location.getUserPath()));
}

} // namespace
