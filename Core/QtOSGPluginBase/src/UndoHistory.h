#pragma once
// The scene model's undo history: its undo stack, with a memory budget over the scene data that the
// steps keep for their undo (MODCMD::IModelCommand::heldBytes). When a new step takes the total past
// the budget, the oldest steps are given up, so that reloading a large file again and again does not
// grow the program without end; the newest step always stays, however much it holds.
//
// A QUndoStack deletes steps at its bottom only through its count limit, which cannot be changed once
// it holds steps. So the history pushes every command inside a step of its own and gives up the
// oldest steps by rebuilding the stack: it takes the commands out of the steps it keeps, clears the
// stack (which deletes the given-up steps with their commands and what they held) and pushes the
// kept steps again without running them. Macros (QUndoStack::beginMacro) are carried over with their
// steps; a step of another kind that was pushed onto the stack directly cannot be carried over, so
// the history gives up nothing while such a step would have to stay (logged).

#include <cstddef>

class QUndoCommand;
class QUndoStack;

namespace MODCMD {
class IModelCommand;
}

class UndoHistory
{
public:
    // With an empty stack and the default budget.
    UndoHistory();
    // Deletes the stack with every step and command on it.
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    QUndoStack* getStack() const { return m_stack; }

    // Pushes the command on the stack, which runs its redo; the history owns it from then on. Then
    // gives up the oldest steps while the steps hold more than the budget (not inside a macro: its
    // steps count from the next push on).
    void push(MODCMD::IModelCommand* command);

    // In bytes. A smaller budget gives up the oldest steps at once.
    std::size_t getBudget() const { return m_budget; }
    void setBudget(std::size_t bytes);
    // What the steps on the stack hold now, as their commands told after their last run.
    std::size_t getHeldBytes() const;
    // How many steps were given up to the budget since the history was made.
    int getGivenUpSteps() const { return m_givenUp; }

    // A quarter of the machine's memory (Util::machineMemoryBytes), at most 2 GB.
    static std::size_t defaultBudget();
    // The command that a step of the stack runs; null for a macro and for a step the history did not
    // make.
    static const MODCMD::IModelCommand* commandOf(const QUndoCommand* step);

private:
    void keepBudget();
    // Rebuilds the stack without its `count` oldest steps; false (nothing changed) when a step to
    // keep cannot be carried over.
    bool giveUpOldest(int count);

    QUndoStack* m_stack;
    std::size_t m_budget;
    int m_givenUp = 0;
};
