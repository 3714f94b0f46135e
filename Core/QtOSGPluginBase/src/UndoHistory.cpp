#include "UndoHistory.h"

#include "Format.h"
#include "IModelCommand.h"
#include "Logger.h"
#include "MachineMemory.h"

#include <QUndoStack>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The text as QUndoCommand::setText takes it: the action text after a line break when it differs.
QString fullText(const QUndoCommand& command)
{
    return command.actionText() == command.text() ? command.text() : command.text() + '\n' + command.actionText();
}

// One step on the stack: runs its command and keeps what the stack reads from a step (text, whether it
// is obsolete) and what the command held after its last run. The held size is taken after each run
// and not later: a replacing load's fresh scene is live after its redo and only leaves the scene with
// the next load, whose own replaced scene it then is; counting it once, there, keeps the total right.
class HistoryStep : public QUndoCommand
{
public:
    // A quiet step runs nothing until it is woken: it is pushed again while the stack is rebuilt.
    HistoryStep(std::unique_ptr<MODCMD::IModelCommand> command, QUndoCommand* parent, bool quiet, std::size_t held)
        : QUndoCommand(parent)
        , m_command(std::move(command))
        , m_held(held)
        , m_quiet(quiet)
    {
        setText(fullText(*m_command));
        setObsolete(m_command->isObsolete());
    }

    void redo() override
    {
        if (m_quiet)
            return;
        m_command->redo();
        follow();
    }

    void undo() override
    {
        if (m_quiet)
            return;
        m_command->undo();
        follow();
    }

    int id() const override { return m_command ? m_command->id() : -1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* step = dynamic_cast<const HistoryStep*>(other);
        if (!step || !m_command->mergeWith(step->m_command.get()))
            return false;
        follow();
        return true;
    }

    const MODCMD::IModelCommand* command() const { return m_command.get(); }
    std::size_t held() const { return m_held; }
    // The command leaves the step, which is deleted without it.
    std::unique_ptr<MODCMD::IModelCommand> take() { return std::move(m_command); }
    void wake() { m_quiet = false; }

private:
    void follow()
    {
        m_held = m_command->heldBytes();
        setText(fullText(*m_command));
        setObsolete(m_command->isObsolete());
    }

    std::unique_ptr<MODCMD::IModelCommand> m_command;
    std::size_t m_held;
    bool m_quiet;
};

std::size_t heldBy(const QUndoCommand* entry)
{
    if (const auto* step = dynamic_cast<const HistoryStep*>(entry))
        return step->held();
    std::size_t held = 0;
    for (int i = 0; i < entry->childCount(); ++i)
        held += heldBy(entry->child(i));
    return held;
}

// A step of the history, or a macro (a plain QUndoCommand) made of such.
bool canCarry(const QUndoCommand* entry)
{
    if (const auto* step = dynamic_cast<const HistoryStep*>(entry))
        return step->command() != nullptr;
    if (typeid(*entry) != typeid(QUndoCommand))
        return false;
    for (int i = 0; i < entry->childCount(); ++i)
        if (!canCarry(entry->child(i)))
            return false;
    return true;
}

// A quiet copy of the entry holding its commands, which leave the entry. The stack hands its steps out
// as const only to keep callers from changing them; the history made them and takes them back here.
QUndoCommand* carry(const QUndoCommand* entry, QUndoCommand* parent, std::vector<HistoryStep*>& carried)
{
    if (const auto* step = dynamic_cast<const HistoryStep*>(entry)) {
        auto* source = const_cast<HistoryStep*>(step);
        auto* copy = new HistoryStep(source->take(), parent, true, step->held());
        carried.push_back(copy);
        return copy;
    }
    auto* macro = new QUndoCommand(fullText(*entry), parent);
    for (int i = 0; i < entry->childCount(); ++i)
        carry(entry->child(i), macro, carried);
    return macro;
}

std::string sizeText(std::size_t bytes)
{
    const double kb = static_cast<double>(bytes) / 1024.0;
    if (kb < 1024.0)
        return Util::format("%.1f KB", kb);
    if (kb < 1024.0 * 1024.0)
        return Util::format("%.1f MB", kb / 1024.0);
    return Util::format("%.2f GB", kb / (1024.0 * 1024.0));
}

} // namespace

UndoHistory::UndoHistory()
    : m_stack(new QUndoStack(nullptr))
    , m_budget(defaultBudget())
{}

UndoHistory::~UndoHistory()
{
    delete m_stack;
}

void UndoHistory::push(MODCMD::IModelCommand* command)
{
    // The stack takes the step once the command's redo has run; a redo that throws leaves it here.
    auto step = std::make_unique<HistoryStep>(std::unique_ptr<MODCMD::IModelCommand>(command), nullptr, false, 0);
    m_stack->push(step.get());
    step.release();
    keepBudget();
}

void UndoHistory::setBudget(std::size_t bytes)
{
    m_budget = bytes;
    keepBudget();
}

std::size_t UndoHistory::getHeldBytes() const
{
    std::size_t held = 0;
    for (int i = 0; i < m_stack->count(); ++i)
        held += heldBy(m_stack->command(i));
    return held;
}

std::size_t UndoHistory::defaultBudget()
{
    constexpr std::uint64_t cap = std::uint64_t(2) << 30;
    return static_cast<std::size_t>(std::min(cap, Util::machineMemoryBytes() / 4));
}

const MODCMD::IModelCommand* UndoHistory::commandOf(const QUndoCommand* step)
{
    const auto* own = dynamic_cast<const HistoryStep*>(step);
    return own ? own->command() : nullptr;
}

void UndoHistory::keepBudget()
{
    // Inside a macro the stack cannot undo: its steps are not complete yet.
    if (!m_stack->canUndo())
        return;
    const int count = m_stack->count();
    std::vector<std::size_t> held;
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        held.push_back(heldBy(m_stack->command(i)));
        total += held.back();
    }
    if (total <= m_budget)
        return;
    // Only done steps can go (an undone step needs the ones below it), and never the newest.
    const int limit = std::min(m_stack->index(), count - 1);
    int giveUp = 0;
    std::size_t left = total;
    while (giveUp < limit && left > m_budget)
        left -= held[static_cast<std::size_t>(giveUp++)];
    if (giveUp == 0)
        return;
    if (!giveUpOldest(giveUp)) {
        VLOG_WARN << "The undo history holds " << sizeText(total) << ", more than its memory budget of "
                  << sizeText(m_budget)
                  << ", but a step that was not made by the scene model stops it from giving up its oldest steps.";
        return;
    }
    m_givenUp += giveUp;
    VLOG_INFO << "The undo history gave up its " << giveUp << " oldest step(s) to stay within its memory budget of "
              << sizeText(m_budget) << ": its steps held " << sizeText(total) << ", now " << sizeText(left) << ".";
}

bool UndoHistory::giveUpOldest(int count)
{
    const int total = m_stack->count();
    const int index = m_stack->index();
    const int clean = m_stack->cleanIndex();
    for (int i = count; i < total; ++i)
        if (!canCarry(m_stack->command(i)))
            return false;
    std::vector<HistoryStep*> carried;
    std::vector<QUndoCommand*> kept;
    for (int i = count; i < total; ++i)
        kept.push_back(carry(m_stack->command(i), nullptr, carried));
    // The given-up steps go with their commands; the kept ones go as empty shells.
    m_stack->clear();
    for (QUndoCommand* entry : kept) {
        m_stack->push(entry);
        if (m_stack->index() == clean - count)
            m_stack->setClean();
    }
    // Undone steps are undone again, which runs nothing while they are quiet.
    m_stack->setIndex(index - count);
    if (clean < count)
        m_stack->resetClean();
    for (HistoryStep* step : carried)
        step->wake();
    return true;
}
