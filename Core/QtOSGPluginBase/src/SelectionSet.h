#pragma once
// A set of recorded scene-graph references (nodes or state chunks) used as a selection: a hash set
// keyed by the object's address, so an object stays alive while it is in a set. Iteration follows
// the set's own order, not the insertion order. SetOfNodes and SetOfChunks are its two kinds.

#include <boost/unordered_set.hpp>

#include <cstdint>
#include <ostream>

template <class Element>
class SelectionSet
{
public:
    using Container = boost::unordered_set<Element>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    SelectionSet() = default;
    SelectionSet(const SelectionSet&) = default;
    SelectionSet& operator=(const SelectionSet&) = default;
    virtual ~SelectionSet() = default;

    // True when the element was not in the set yet.
    virtual bool insert(Element element) { return m_set.insert(element).second; }
    // True when the element was in the set.
    virtual bool erase(Element element) { return m_set.erase(element) > 0; }
    virtual iterator find(Element element) { return m_set.find(element); }
    virtual std::uint64_t size() const { return m_set.size(); }
    // Keeps the bucket array for later insertions.
    virtual void clear() { m_set.clear(); }
    virtual bool empty() const { return m_set.empty(); }
    virtual const_iterator begin() const { return m_set.begin(); }
    virtual iterator begin() { return m_set.begin(); }
    virtual const_iterator end() const { return m_set.end(); }
    virtual iterator end() { return m_set.end(); }

protected:
    // The text form: the header line, then "Empty" or one line "<index>: <address>" per element.
    std::ostream& write(std::ostream& out, const char* header) const
    {
        out << header << std::endl;
        if (empty()) {
            out << "Empty" << std::endl;
            return out;
        }
        std::uint64_t index = 0;
        for (const_iterator it = begin(); it != end(); ++it, ++index)
            out << index << ": " << static_cast<const void*>(it->get()) << std::endl;
        return out;
    }

private:
    Container m_set;
};
