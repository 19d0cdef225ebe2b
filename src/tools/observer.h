#ifndef OBSERVER_H
#define OBSERVER_H

// Something that wants to hear when a Subject changed.
class Observer
{
public:
    virtual ~Observer() = default;
    virtual void notify() = 0;
};

#endif // OBSERVER_H
