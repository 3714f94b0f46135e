#include "HIInputMapper.h"

#include "ActionHandler.h"
#include "AtomicFile.h"
#include "HIInputMappingArchive.h"
#include "HIInputMappingConfiguration.h"
#include "Logger.h"
#include "QtEventClassifier.h"
#include "RegularFile.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

#include <QCoreApplication>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>

namespace HI {

namespace {

bool isGestureOrTouch(std::int32_t type)
{
    return type == Touch || type == PanGesture || type == PinchGesture || type == SwipeGesture;
}

// Input that a mapper with a gesture or touch binding claims for itself.
bool isPointerInput(std::int32_t type)
{
    return isGestureOrTouch(type) || type == MouseDoubleClick || type == MouseHover || type == MouseDrag
           || type == MouseClick;
}

// What is wrong with a mapping file whose archive refused it. Boost tells a stream it cannot read
// on as "input stream error" and adds the text of whatever errno an unrelated call left ("No such
// file or directory" for a file that exists); the stream here is the file's text in memory, so
// that means its text is not what belongs where it stopped: `unreadable` says what.
std::string mappingFileFault(const std::exception& e, const std::string& unreadable)
{
    const auto* archive = dynamic_cast<const boost::archive::archive_exception*>(&e);
    if (archive == nullptr || archive->code != boost::archive::archive_exception::input_stream_error)
        return e.what();
    return unreadable;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Input state

void InputMapper::InputState::update(QEvent* event)
{
    lastEvent = event;
    if (auto* mouse = dynamic_cast<QMouseEvent*>(event)) {
        x = mouse->x();
        y = mouse->y();
        buttons = static_cast<std::uint32_t>(mouse->buttons());
    } else if (auto* wheel = dynamic_cast<QWheelEvent*>(event)) {
        x = static_cast<int>(wheel->position().x());
        y = static_cast<int>(wheel->position().y());
    } else if (auto* key = dynamic_cast<QKeyEvent*>(event)) {
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                pressedKeys.insert(key->key());
            else if (event->type() == QEvent::KeyRelease)
                pressedKeys.erase(key->key());
        }
    } else if (auto* gestures = dynamic_cast<QGestureEvent*>(event)) {
        buttons = 0;
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            x = static_cast<int>(pinch->centerPoint().x());
            y = static_cast<int>(pinch->centerPoint().y());
        }
    }
    modifiers = static_cast<std::uint32_t>(QGuiApplication::keyboardModifiers());
}

// ---------------------------------------------------------------------------------------------
// Mapper

InputMapper::InputMapper(EventSystem* eventSystem, QObject* watched, ActionHandler* handler,
                         const std::vector<ActionDescription>& actions)
    : EventHandler(eventSystem, "InputMapper ('" + (handler ? handler->getName() : std::string()) + "')",
                   EventType::Input)
    , m_lastPress(QEvent::MouseButtonPress, QPointF(0, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier)
    , m_watched(watched)
    , m_handler(handler)
{
    for (const ActionDescription& description : actions) {
        if (description.handler != m_handler) {
            VLOG_ERROR << "actionHandler is different.";
            continue;
        }
        ActionEntry entry;
        entry.id = description.id;
        entry.name = description.name;
        entry.handler = description.handler;
        entry.mode = description.mode;
        m_mapping.actions.push_back(entry);
    }
}

InputMapper::~InputMapper()
{
    for (const QPointer<GUI::InputMappingConfiguration>& page : m_pages)
        if (page)
            page->detach();
}

bool InputMapper::handleEvent(Event& event)
{
    if (event.type != EventType::Input)
        return false;
    const QtEventRecord& record = static_cast<const QtEventRecord&>(event);
    if (m_watched && record.watched != m_watched)
        return false;
    if (!record.event)
        return false;
    return processEvent(record.event);
}

bool InputMapper::holds(const ActionEntry& action, const InputEvent& event) const
{
    auto keyHeld = [this](const InputEvent& binding) {
        return binding.m_key == 0 || m_state.pressedKeys.count(binding.m_key) > 0;
    };
    const InputEvent& primary = action.primary;
    if (!primary.isEmpty() && primary.m_modifier == m_state.modifiers && keyHeld(primary)
        && primary.m_mouseButtons == m_state.buttons)
        return true;
    // The secondary binding is held against the event's own modifiers.
    const InputEvent& secondary = action.secondary;
    return !secondary.isEmpty() && secondary.m_modifier == event.m_modifier && keyHeld(secondary)
           && secondary.m_mouseButtons == m_state.buttons;
}

bool InputMapper::endIfFirstRunning(ActionEntry& action)
{
    // An end goes to the first running action of the handler, and only when that is this action.
    ActionEntry* running = nullptr;
    for (ActionEntry* candidate : m_running) {
        if (candidate->handler == action.handler) {
            running = candidate;
            break;
        }
    }
    if (!running || running->id != action.id || !action.handler)
        return false;
    const bool ended = action.handler->dispatchEndAction(action.id, m_state.x, m_state.y, m_state.lastEvent);
    if (ended)
        m_running.erase(running);
    return ended;
}

bool InputMapper::fireAction(ActionEntry& action, bool isStart, bool isEnd)
{
    ActionHandler* handler = action.handler;
    if (!handler)
        return false;
    if (action.mode == ActionDescription::Plain) {
        // The start of a press is taken and waits for its release.
        if (isStart && !isEnd)
            return true;
        return handler->dispatchAction(action.id, m_state.x, m_state.y, m_state.lastEvent);
    }
    if (isStart) {
        if (!handler->dispatchStartAction(action.id, m_state.x, m_state.y, m_state.lastEvent))
            return false;
        m_running.insert(&action);
        return true;
    }
    if (!isEnd)
        return handler->dispatchInAction(action.id, m_state.x, m_state.y, m_state.lastEvent);
    return endIfFirstRunning(action);
}

bool InputMapper::processEvent(QEvent* qtEvent)
{
    bool result = false;
    if (m_processEventsFirst)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    InputEvent event;
    InputEvent::fromQEvent(qtEvent, m_lastPress, event);
    if (event.isEmpty())
        return false;

    m_state.update(qtEvent);
    // Handlers called outside this event (triggerAction) get no event rather than a stale one.
    struct ForgetEvent
    {
        InputState& state;
        ~ForgetEvent() { state.lastEvent = nullptr; }
    } forgetEvent{m_state};
    if (qtEvent->type() == QEvent::MouseButtonPress)
        if (auto* press = dynamic_cast<QMouseEvent*>(qtEvent))
            m_lastPress = *press;

    // Running actions whose binding no longer holds end.
    for (auto it = m_running.begin(); it != m_running.end();) {
        ActionEntry* action = *it++;
        if (!holds(*action, event))
            endIfFirstRunning(*action);
    }

    std::vector<ActionEntry*> matched;
    for (ActionEntry& action : m_mapping.actions)
        if (action.primary == event || action.secondary == event)
            matched.push_back(&action);

    for (ActionEntry* action : matched) {
        if (action->mode == ActionDescription::Plain) {
            result = fireAction(*action, event.m_isStart, event.m_isEnd) || result;
        } else if (action->mode == ActionDescription::Continuous) {
            const bool inProgress = !event.m_isStart && !event.m_isEnd;
            if (inProgress && m_running.count(action) == 0) {
                if (!action->handler
                    || !action->handler->dispatchStartAction(action->id, m_state.x, m_state.y, m_state.lastEvent))
                    continue;
                m_running.insert(action);
            }
            result = fireAction(*action, event.m_isStart, event.m_isEnd) || result;
        } else {
            VLOG_ERROR << "Unknown action mode " << action->mode << " detected.";
        }
    }

    // A drag keeps receiving the mouse moves, which record no button and so never match its
    // binding themselves.
    if (dynamic_cast<QMouseEvent*>(qtEvent) && !m_running.empty() && !event.m_isStart && !event.m_isEnd) {
        const std::set<ActionEntry*> running = m_running;
        for (ActionEntry* action : running) {
            if (std::find(matched.begin(), matched.end(), action) != matched.end())
                continue;
            auto continues = [&event](const InputEvent& binding) {
                return binding.m_type == event.m_type && binding.m_modifier == event.m_modifier;
            };
            if (continues(action->primary) || continues(action->secondary))
                result = fireAction(*action, false, false) || result;
        }
    }

    if (isPointerInput(event.m_type)) {
        for (const ActionEntry& action : m_mapping.actions) {
            if (isGestureOrTouch(action.primary.m_type) || isGestureOrTouch(action.secondary.m_type)) {
                result = true;
                break;
            }
        }
    }
    return result;
}

void InputMapper::triggerAction(int actionId)
{
    for (ActionEntry& action : m_mapping.actions) {
        if (action.id != actionId)
            continue;
        if (action.mode == ActionDescription::Plain) {
            if (action.handler)
                action.handler->dispatchAction(action.id, m_state.x, m_state.y, m_state.lastEvent);
        } else {
            endIfFirstRunning(action);
        }
        return;
    }
    VLOG_ERROR << "invalid action ID.";
}

bool InputMapper::loadBindings(const std::string& path)
{
    m_mapping.loadFromFile(path);
    return true;
}

bool InputMapper::saveBindings(const std::string& path)
{
    m_mapping.saveToFile(path);
    return true;
}

GUI::InputMappingConfiguration* InputMapper::createConfigurationWidget()
{
    auto* page = new GUI::InputMappingConfiguration(&m_mapping);
    m_pages.erase(std::remove_if(m_pages.begin(), m_pages.end(),
                                 [](const QPointer<GUI::InputMappingConfiguration>& p) { return p.isNull(); }),
                  m_pages.end());
    m_pages.emplace_back(page);
    return page;
}

// ---------------------------------------------------------------------------------------------
// Mapping files

void InputMapper::InputActionToInputEventMapping::apply(const std::list<FileEntry>& entries)
{
    for (const FileEntry& entry : entries) {
        for (ActionEntry& action : actions) {
            if (action.handler && action.handler->getName() == entry.m_actionHandler
                && action.name == entry.m_actionName) {
                action.primary = entry.m_input1;
                action.secondary = entry.m_input2;
            }
        }
    }
}

std::list<InputMapper::InputActionToInputEventMapping::FileEntry>
InputMapper::InputActionToInputEventMapping::toFileEntries() const
{
    std::list<FileEntry> entries;
    for (const ActionEntry& action : actions) {
        FileEntry entry;
        entry.m_actionHandler = action.handler ? action.handler->getName() : std::string();
        entry.m_actionName = action.name;
        entry.m_input1 = action.primary;
        entry.m_input2 = action.secondary;
        entries.push_back(entry);
    }
    return entries;
}

bool InputMapper::InputActionToInputEventMapping::loadFromFile(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        VLOG_ERROR << "'" << path << "' does not exist.";
        return false;
    }

    // Only a regular file of bounded size: a named pipe would block, a link to an endless device
    // would be read until memory runs out.
    std::string text;
    std::string error;
    if (!Util::RegularFile::read(path, Util::RegularFile::MaxSettingsBytes, text, error)) {
        VLOG_ERROR << "XML exception for '" << path << "': " << error;
        refused.add(path);
        return false;
    }
    if (text.empty()) {
        VLOG_ERROR << "XML exception for '" << path << "': the file is empty";
        refused.add(path);
        return false;
    }
    std::istringstream in(text);
    std::unique_ptr<boost::archive::xml_iarchive> archive;
    try {
        // Boost's check of a closing tag compares the tag as long as the file has it against the
        // element's name and reads past the name when the tag is longer: the names are checked
        // here instead (HIMappingFileElements.h).
        archive = std::make_unique<boost::archive::xml_iarchive>(in, boost::archive::no_xml_tag_checking);
    } catch (const std::exception& e) {
        // Also a well-formed prologue of another archive (its signature is refused here).
        VLOG_ERROR << "XML exception for '" << path
                   << "': " << mappingFileFault(e, "it does not begin as an XML archive does");
        refused.add(path);
        return false;
    } catch (...) {
        VLOG_ERROR << "XML exception for '" << path << "': unknown error";
        refused.add(path);
        return false;
    }

    mappingFileEntryBudget(*archive).fileBytes = text.size();
    mappingFileElements(*archive).scan(text);
    bool loaded = false;
    try {
        element(*archive, "map", *this);
        mappingFileElements(*archive).finished();
        loaded = true;
    } catch (const std::exception& e) {
        VLOG_ERROR << "Failed loading '" << path << "': "
                   << mappingFileFault(e, in.eof() ? "the file ends before its bindings do"
                                                   : "a value in it cannot be read");
    } catch (...) {
        VLOG_ERROR << "Failed loading '" << path << "'";
    }
    // A file with a fault is refused even when its entries were applied: what is written in its
    // place holds them, and the file itself is kept beside.
    if (loaded)
        refused.remove(path);
    else
        refused.add(path);
    const bool applied = mappingFileApplied(*archive).applied;
    // Closing the archive reads the closing root element and throws from its destructor when the
    // file ends before it. The content has been read (or failed) by now, so skip that check.
    in.setstate(std::ios::failbit);
    archive.reset();
    return applied;
}

void InputMapper::InputActionToInputEventMapping::saveToFile(const std::string& path) const
{
    if (path.empty()) {
        VLOG_WARN << "Empty file name.";
        return;
    }

    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (ec || (!folder.empty() && !std::filesystem::is_directory(folder, ec))) {
        std::ostringstream quoted;
        quoted << std::quoted(folder.string(), '"', '&');
        VLOG_WARN << "Cannot create directory " << quoted.str() << ". Please check write permission.";
        return;
    }

    // The archive is written into memory first: it changes the locale of the stream it writes to,
    // and on a failed write a file stream is then left unable to close.
    std::ostringstream content;
    try {
        boost::archive::xml_oarchive archive(content, 0);
        archive << boost::serialization::make_nvp("map", *this);
    } catch (const std::exception& e) {
        VLOG_ERROR << "Failed saving '" << path << "': " << e.what();
        return;
    } catch (...) {
        VLOG_ERROR << "Failed saving '" << path << "'";
        return;
    }

    // Only a regular file is replaced: a named pipe would block the saving (at the program's end)
    // for good, and a device would be taken away.
    std::string error;
    if (!Util::AtomicFile::isReplaceable(path, error)) {
        VLOG_WARN << "Cannot open file " << path << " for writing: " << error << ".";
        return;
    }
    // Whole or not at all: the text goes into a temporary file beside the old one, which is
    // replaced only once everything is written, so a full disk keeps the user's old bindings.
    Util::AtomicFile out;
    if (!out.open(path, error)) {
        VLOG_WARN << "Cannot open file " << path << " for writing. Please check write permission.";
        return;
    }
    const std::string text = content.str();
    std::string warning;
    const bool saved = out.write(text.data(), text.size(), error) && refused.commit(out, warning, error);
    if (!warning.empty())
        VLOG_WARN << warning << ".";
    if (!saved)
        VLOG_ERROR << "Failed saving '" << path << "': " << error << "; the previous file is kept.";
}

} // namespace HI
