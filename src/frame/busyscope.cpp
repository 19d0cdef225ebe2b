/*
 * Ties the window's busy flags and wait cursor to the lifetime of a scope object. WaitCursor
 * pushes at most one override cursor per object and pops it on hide or destruction. BusyScope sets
 * the chosen flags through the pointers in BusyFlags when it is made, and clears them once, in
 * finish, when it ends. A move hands the running state to the target and leaves the source ended,
 * so only the target clears the flags. finish defers to a forced stop and to the pool-job scope
 * named in BusyFlags.
 */
#include "frame/busyscope.h"

#include <QCursor>
#include <QGuiApplication>

#include <utility>

WaitCursor::WaitCursor(Start start)
{
    if (start == ShowNow)
        show();
}

WaitCursor::~WaitCursor()
{
    hide();
}

WaitCursor::WaitCursor(WaitCursor &&other) noexcept
    : m_shown(std::exchange(other.m_shown, false))
{
}

WaitCursor &WaitCursor::operator=(WaitCursor &&other) noexcept
{
    if (this != &other) {
        // The cursor this object may already show is restored before the other's is taken, so no
        // override stays pushed.
        hide();
        m_shown = std::exchange(other.m_shown, false);
    }
    return *this;
}

void WaitCursor::show()
{
    if (m_shown)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

void WaitCursor::hide()
{
    if (!m_shown)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}

BusyScope::BusyScope(const BusyFlags &flags, Parts parts, const QString &message)
    : m_flags(flags)
    , m_parts(parts)
    , m_active(true)
{
    if (m_parts.testFlag(Task)) {
        *m_flags.taskRunning = true;
        *m_flags.taskRunningMessage = message;
    }
    if (m_parts.testFlag(Export))
        *m_flags.exportRunning = true;
    if (m_parts.testFlag(Loading))
        *m_flags.loadingData = true;
    if (m_parts.testFlag(Cursor))
        m_cursor.show();
}

BusyScope::~BusyScope()
{
    end();
}

BusyScope::BusyScope(BusyScope &&other) noexcept
    : m_flags(other.m_flags)
    , m_parts(other.m_parts)
    , m_cursor(std::move(other.m_cursor))
    , m_active(std::exchange(other.m_active, false))
{
}

BusyScope &BusyScope::operator=(BusyScope &&other) noexcept
{
    if (this != &other) {
        end();
        m_flags = other.m_flags;
        m_parts = other.m_parts;
        m_cursor = std::move(other.m_cursor);
        m_active = std::exchange(other.m_active, false);
    }
    return *this;
}

void BusyScope::showWaitCursor()
{
    if (m_active)
        m_cursor.show();
}

void BusyScope::hideWaitCursor()
{
    m_cursor.hide();
}

void BusyScope::end()
{
    finish(false);
}

void BusyScope::endAfterCancel()
{
    finish(true);
}

void BusyScope::finish(bool evenIfStopping)
{
    if (!m_active)
        return;
    // Marked ended before the forced-stop check, so a later end() or the destructor does nothing
    // even when the flags were left set.
    m_active = false;
    m_cursor.hide();
    if (!evenIfStopping && m_flags.forceStopTask && m_flags.forceStopTask->load())
        return;
    if (m_parts.testFlag(Loading))
        *m_flags.loadingData = false;
    if (m_parts.testFlag(Export) && !heldByPoolJob(Export))
        *m_flags.exportRunning = false;
    if (m_parts.testFlag(Task) && !heldByPoolJob(Task)) {
        *m_flags.taskRunning = false;
        m_flags.taskRunningMessage->clear();
    }
}

bool BusyScope::heldByPoolJob(Part part) const
{
    return m_flags.poolJob && m_flags.poolJob != this && m_flags.poolJob->holds(part);
}
