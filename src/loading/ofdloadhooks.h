#ifndef OFDLOADHOOKS_H
#define OFDLOADHOOKS_H

#include <QList>
#include <QString>

class OFDFileDefinition;

// What an OFD load needs from whoever runs it: the window shows progress in its
// status bar and lets events through; tests count the calls or cancel.
class OFDLoadProgress
{
public:
    virtual ~OFDLoadProgress() = default;
    // Called at every progress point with the text to show; the window also
    // processes pending events here.
    virtual void showProgress(const QString &message) = 0;
    // Asked right after showProgress: true stops the load at once.
    virtual bool cancelRequested() = 0;
};

// The questions an OFD load may ask. The window answers with its dialogs, tests
// with fixed answers.
class OFDLoadQuestions
{
public:
    virtual ~OFDLoadQuestions() = default;
    // Several layouts fit: returns the index into offer, or -1 when the user chose none.
    virtual int chooseLayout(const QString &iniName, const QList<OFDFileDefinition> &offer) = 0;
    // A record was cut by a stray line break: true lets the loader join the parts.
    // Asked at most once per load.
    virtual bool confirmRepair() = 0;
};

#endif // OFDLOADHOOKS_H
