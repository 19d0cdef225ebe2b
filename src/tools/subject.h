#ifndef SUBJECT_H
#define SUBJECT_H

#include <vector>

class Observer;

// Keeps a list of observers (not owned) and tells them, in the order they
// registered, that something changed.
class Subject
{
public:
    virtual ~Subject() = default;

    // Appends; registering twice means being told twice. There is no removal.
    void registerObserver(Observer *observer);
    void notifyObservers();

protected:
    std::vector<Observer *> observers;
};

#endif // SUBJECT_H
