// The input-configuration page on a registry of its own: pages sorted and numbered by handler name,
// mappers that come and go while it is open, editing through the editor rows, "save all" and
// "reset all to default" with its question, and a missing registry.

#include "ConfigWidget.h"
#include "ActionHandler.h"
#include "EventHandler.h"
#include "EventSystem.h"
#include "HIInputMapper.h"
#include "HIInputMappingConfiguration.h"
#include "HIManager.h"
#include "InputMappersChangedEvent.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HI::ActionDescription;
using HI::ConfigWidget;
using HI::InputMapper;

class NamedHandler : public HI::ActionHandler
{
public:
    using HI::ActionHandler::ActionHandler;
};

// The page with its question answered by the test.
class PageWithAnswer : public ConfigWidget
{
public:
    using ConfigWidget::ConfigWidget;
    bool answer = false;
    int asked = 0;

protected:
    bool confirmReset() override
    {
        ++asked;
        return answer;
    }
};

// Sees the type-32 events that reach it.
class ChangeListener : public EventHandler
{
public:
    explicit ChangeListener(EventSystem* events)
        : EventHandler(events, "ChangeListener", EventType::InputMappersChanged)
    {}
    bool handleEvent(Event&) override
    {
        ++seen;
        return false;
    }
    int seen = 0;
};

const char* const mappingFile = "Bindings.xml";

class ConfigPage : public ::testing::Test
{
protected:
    ConfigPage()
        : registry(&events)
    {}
    ~ConfigPage() override
    {
        page.reset();
        for (auto& handler : handlers)
            registry.removeInputMapper(handler.get());
    }

    // A mapper for a new handler of that name, with one plain action, its files under the test's folder.
    InputMapper* addMapper(const std::string& name)
    {
        handlers.push_back(std::make_unique<NamedHandler>(name));
        HI::ActionHandler* handler = handlers.back().get();
        return registry.createInputMapper(handler, {{0, "do it", ActionDescription::Plain, handler}}, nullptr,
                                          location(name));
    }
    ConfigFileLocation location(const std::string& name) const
    {
        return ConfigFileLocation(dir.str() + "/default", dir.str() + "/user", mappingFile, name);
    }
    void openPage()
    {
        page = std::make_unique<PageWithAnswer>(&events, &registry);
        page->show();
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        QToolBox* box = page->getToolBox();
        for (int i = 0; box && i < box->count(); ++i)
            result.push_back(box->itemText(i).toStdString());
        return result;
    }
    static std::string shown(const HI::InputEvent& binding)
    {
        return HI::InputEvent::toString(binding, ActionDescription::Plain);
    }
    static InputMapper::ActionEntry& firstAction(InputMapper* mapper) { return mapper->getMapping().actions.front(); }
    // The primary binding's line on the tool box's page `index`.
    QLineEdit* primaryLine(int index) const
    {
        return page->getToolBox()->widget(index)->findChild<QLineEdit*>("lineEditConfigElementPrimaryBinding");
    }

    VyrTest::LogCapture log;
    VyrTest::TempDir dir;
    EventSystem events;
    HIManager registry;
    std::vector<std::unique_ptr<NamedHandler>> handlers;
    std::unique_ptr<PageWithAnswer> page;
};

TEST_F(ConfigPage, FormAndEmptyRegistry)
{
    openPage();
    EXPECT_EQ(page->objectName(), "HIConfigWidget");
    EXPECT_EQ(page->windowTitle(), "HI Configuration");
    EXPECT_EQ(page->findChild<QPushButton*>("pbReset")->text(), "reset all to default");
    EXPECT_EQ(page->findChild<QPushButton*>("pbSave")->text(), "save all");
    auto* area = page->findChild<QScrollArea*>("configArea");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(area->widgetResizable());
    ASSERT_NE(page->getToolBox(), nullptr);
    EXPECT_EQ(page->getToolBox()->count(), 0);
}

// Without a registry the page is empty, and its buttons do nothing.
TEST_F(ConfigPage, MissingRegistryGivesAnEmptyPage)
{
    PageWithAnswer lonely(&events, nullptr);
    ASSERT_NE(lonely.getToolBox(), nullptr);
    EXPECT_EQ(lonely.getToolBox()->count(), 0);
    lonely.answer = true;
    lonely.findChild<QPushButton*>("pbReset")->click();
    lonely.findChild<QPushButton*>("pbSave")->click();
    HI::InputMappersChangedEvent changed;
    EXPECT_TRUE(events.dispatch(changed));
    EXPECT_EQ(lonely.getToolBox()->count(), 0);
}

TEST_F(ConfigPage, PagesSortedByHandlerNameAndNumbered)
{
    for (const char* name : {"b", "a", "b", "Navigation", "b"})
        addMapper(name);
    openPage();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Navigation", "a", "b", "b (1)", "b (2)"}));
    // Equal names keep the registry's order.
    auto it = registry.getInputMappers().begin();
    std::advance(it, 2); // the second "b"
    firstAction(*it).primary.m_type = HI::Key;
    firstAction(*it).primary.m_key = Qt::Key_Q;
    page->refresh();
    EXPECT_EQ(primaryLine(3)->text().toStdString(), shown(firstAction(*it).primary));
}

// Mappers created or removed while the page is open appear and vanish at once; the page takes the
// announcement for itself.
TEST_F(ConfigPage, FollowsTheRegistry)
{
    addMapper("Selection");
    openPage();
    ChangeListener later(&events);
    addMapper("Selection");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Selection", "Selection (1)"}));
    EXPECT_EQ(later.seen, 0);

    registry.removeInputMapper(handlers.front().get());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Selection"}));

    // Other values of the record pass by.
    HI::InputMappersChangedEvent other;
    other.value = 0;
    EXPECT_FALSE(events.dispatch(other));
    EXPECT_EQ(later.seen, 1);
}

// A binding edited on a page lives in its mapper: "save all" writes it to the user file and a
// later rebuild of the page still shows it.
TEST_F(ConfigPage, EditedBindingsAreSavedToTheUserFiles)
{
    InputMapper* first = addMapper("Alpha");
    addMapper("Beta");
    openPage();
    QLineEdit* line = primaryLine(0);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(line, &doubleClick);
    QTest::mousePress(line, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseRelease(line, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(firstAction(first).primary.m_type, HI::MouseClick);
    EXPECT_EQ(firstAction(first).primary.m_mouseButtons, static_cast<std::uint32_t>(Qt::MiddleButton));

    page->findChild<QPushButton*>("pbSave")->click();
    const std::string alpha = VyrTest::readFile(location("Alpha").getUserPath());
    EXPECT_NE(alpha.find("<m_actionHandler>Alpha</m_actionHandler>"), std::string::npos) << alpha;
    EXPECT_NE(alpha.find("<m_mouseButtons>4</m_mouseButtons>"), std::string::npos) << alpha;
    EXPECT_TRUE(std::filesystem::exists(location("Beta").getUserPath()));
    EXPECT_EQ(primaryLine(0)->text().toStdString(), shown(firstAction(first).primary));
}

// "reset all to default" asks first: no leaves bindings and page alone; yes reloads every mapper
// from its default file and rebuilds the page.
TEST_F(ConfigPage, ResetAllAsksThenReloadsTheDefaults)
{
    InputMapper* mapper = addMapper("Alpha");
    firstAction(mapper).primary.m_type = HI::Key;
    firstAction(mapper).primary.m_key = Qt::Key_D;
    registry.saveAllAsDefaults();
    firstAction(mapper).primary.m_key = Qt::Key_U;
    openPage();
    // Watched, not compared by address: a rebuilt tool box may take the freed one's address.
    QPointer<QToolBox> before = page->getToolBox();

    page->findChild<QPushButton*>("pbReset")->click();
    EXPECT_EQ(page->asked, 1);
    EXPECT_EQ(firstAction(mapper).primary.m_key, Qt::Key_U);
    EXPECT_EQ(page->getToolBox(), before.data());
    EXPECT_EQ(primaryLine(0)->text().toStdString(), shown(firstAction(mapper).primary));
    const std::string changed = shown(firstAction(mapper).primary);

    page->answer = true;
    page->findChild<QPushButton*>("pbReset")->click();
    EXPECT_EQ(page->asked, 2);
    EXPECT_EQ(firstAction(mapper).primary.m_key, Qt::Key_D);
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(page->getToolBox(), nullptr);
    EXPECT_EQ(primaryLine(0)->text().toStdString(), shown(firstAction(mapper).primary));
    EXPECT_NE(primaryLine(0)->text().toStdString(), changed);
}

// The question itself: its title, text, buttons and default.
TEST(ConfigPageQuestion, AsksWithNoAsDefault)
{
    VyrTest::LogCapture log;
    EventSystem events;
    HIManager registry(&events);
    ConfigWidget page(&events, &registry);
    page.show();
    QString title, text;
    bool noIsDefault = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answer.stop();
        title = box->windowTitle();
        text = box->text();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    answer.start(10);
    QToolBox* before = page.getToolBox();
    page.resetAllInputMappings();
    EXPECT_EQ(title, "Reset all input mappings ...");
    EXPECT_EQ(text, "Do you really want to reset all input mappings?");
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(page.getToolBox(), before);
}

} // namespace
