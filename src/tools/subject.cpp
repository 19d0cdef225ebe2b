#include "tools/subject.h"

#include "tools/observer.h"

void Subject::registerObserver(Observer *observer)
{
    observers.push_back(observer);
}

void Subject::notifyObservers()
{
    // By index: an observer may register another one while it is being told.
    for (std::size_t i = 0; i < observers.size(); ++i)
        observers[i]->notify();
}
