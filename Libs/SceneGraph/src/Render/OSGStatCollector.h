// Statistics of rendering: named elements (counts and times) described once by a
// StatElemDesc and collected per frame into a StatCollector that the render action
// fills while it draws and a statistics foreground shows.
#pragma once

#include "OSGBaseTypes.h"
#include "OSGSizeT.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace OSG
{

class StatElem;

// The description of a statistics element: a name, a text and an id taken at creation.
class OSG_SYSTEM_DLLMAPPING StatElemDescBase
{
  public:
    typedef std::unique_ptr<StatElem> (*CreateF)(StatElemDescBase* desc);

    StatElemDescBase(const Char8* name, const Char8* description, CreateF create);
    virtual ~StatElemDescBase();

    StatElemDescBase(const StatElemDescBase&)            = delete;
    StatElemDescBase& operator=(const StatElemDescBase&) = delete;

    Int32                     getID() const { return _id; }
    const std::string&        getName() const { return _name; }
    const std::string&        getDescription() const { return _description; }
    std::unique_ptr<StatElem> createElem() { return _create(this); }

    static StatElemDescBase* findDescByName(const std::string& name);
    static Int32             getNumOfDescs();
    static StatElemDescBase* getDesc(Int32 id);

  private:
    std::string _name;
    std::string _description;
    Int32       _id;
    CreateF     _create;
};

template <class ElemT> class StatElemDesc : public StatElemDescBase
{
  public:
    StatElemDesc(const Char8* name, const Char8* description)
        : StatElemDescBase(name, description, &StatElemDesc::create)
    {}

  private:
    static std::unique_ptr<StatElem> create(StatElemDescBase* desc)
    {
        return std::unique_ptr<StatElem>(new ElemT(desc));
    }
};

class OSG_SYSTEM_DLLMAPPING StatElem
{
  public:
    explicit StatElem(StatElemDescBase* desc) : _desc(desc), _on(true) {}
    virtual ~StatElem();

    StatElemDescBase* getDesc() const { return _desc; }
    bool              isOn() const { return _on; }
    void              setOn(bool on) { _on = on; }
    virtual void      reset() = 0;
    // The value as a number (times in seconds) and as text.
    virtual Real64 getValue() const                    = 0;
    virtual void   putToString(std::string& str) const = 0;

  private:
    StatElemDescBase* _desc;
    bool              _on;
};

class OSG_SYSTEM_DLLMAPPING StatIntElem : public StatElem
{
  public:
    explicit StatIntElem(StatElemDescBase* desc) : StatElem(desc), _value(0) {}

    void   set(Int32 value) { _value = value; }
    void   add(Int32 value) { _value += value; }
    void   inc() { ++_value; }
    Int32  get() const { return _value; }
    void   reset() override { _value = 0; }
    Real64 getValue() const override { return _value; }
    void   putToString(std::string& str) const override { str = std::to_string(_value); }

  private:
    Int32 _value;
};

class OSG_SYSTEM_DLLMAPPING StatTimeElem : public StatElem
{
  public:
    explicit StatTimeElem(StatElemDescBase* desc) : StatElem(desc), _time(0.0) {}

    void start();
    // Adds the seconds since start(): a frame drawn in several passes sums them until reset().
    void stop();
    // Seconds measured between start and stop since the last reset.
    Real64 getTime() const { return _time; }
    void   reset() override { _time = 0.0; }
    Real64 getValue() const override { return _time; }
    void   putToString(std::string& str) const override { str = std::to_string(_time); }

  private:
    std::chrono::steady_clock::time_point _start;
    Real64                                _time;
};

class OSG_SYSTEM_DLLMAPPING StatCollector
{
  public:
    StatCollector();
    StatCollector(const StatCollector& source);
    StatCollector& operator=(const StatCollector& source);
    ~StatCollector();

    // The element of `desc`, made when asked for the first time (null with create false).
    StatElem*                     getElem(StatElemDescBase& desc, bool create = true);
    template <class ElemT> ElemT* getElem(StatElemDesc<ElemT>& desc, bool create = true)
    {
        return static_cast<ElemT*>(getElem(static_cast<StatElemDescBase&>(desc), create));
    }
    UInt32 getNumOfElems() const;
    // Resets every element's value (the elements stay).
    void reset();
    void clearElems();

  private:
    std::vector<std::unique_ptr<StatElem>> _elems; // by desc id
};

} // namespace OSG
