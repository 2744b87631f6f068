#include "cycle/openinputs.h"

#include <algorithm>

int OpenInputs::read(int open, qint64 now, qint64 closingMs)
{
    m_read = open;
    m_wentOff = 0;
    m_everRead = true;
    int closings = 0;
    for (int k = 0; k < kInputs; ++k) {
        const bool isOn = (open >> k) & 1;
        if (isOn) {
            if (!on(k) && cameOn(k, now, closingMs, nullptr) == Off::Closing)
                closings |= 1 << k;
            continue;
        }
        if (on(k)) {
            // It went off: a closing once it stays off long enough.
            m_onSince[k] = -1;
            m_offSince[k] = now;
            m_wentOff |= 1 << k;
            m_closed[k] = false;
        }
        if (m_offSince[k] >= 0 && !m_closed[k] && now - m_offSince[k] >= closingMs) {
            m_closed[k] = true;
            closes(k);
            closings |= 1 << k;
        }
    }
    return closings;
}

OpenInputs::Off OpenInputs::edge(int k, qint64 now, qint64 closingMs, qint64* offMs)
{
    if (!valid(k) || on(k))
        return Off::None;
    return cameOn(k, now, closingMs, offMs);
}

OpenInputs::Off OpenInputs::cameOn(int k, qint64 now, qint64 closingMs, qint64* offMs)
{
    const qint64 off = m_offSince[k] >= 0 ? now - m_offSince[k] : 0;
    Off was = Off::None;
    if (m_offSince[k] >= 0 && !m_closed[k])
        was = off >= closingMs ? Off::Closing : Off::Short;
    if (offMs)
        *offMs = off;
    if (was == Off::Closing)
        closes(k);
    m_onSince[k] = now;
    m_offSince[k] = -1;
    m_closed[k] = false;
    m_seen |= 1 << k;
    if (was == Off::Short && m_opening[k] != 0)
        return was;
    // A new opening: its own, whatever opened before it; but the opening its pictures began, none
    // of these inputs on in it yet, is the first input's that comes on (the mould opened before it).
    // (With none of these inputs seen on before, pictures of the next opening taken since stand
    // for this input's edge: it begins theirs.)
    if (!(m_newestInput < 0 && m_inputTakes && m_pictured <= m_newest))
        newestIs(m_newest + 1);
    m_opening[k] = m_newest;
    m_newestInput = k;
    return was;
}

int OpenInputs::open() const
{
    int open = 0;
    for (int k = 0; k < kInputs; ++k)
        if (on(k))
            open |= 1 << k;
    return open;
}

int OpenInputs::pictureOpening(qint64 now, qint64 closingMs) const
{
    if (m_newestInput >= 0) {
        // Its input on: of that opening; else of the newest opening whose input is on (the newest's
        // off, short or not, is no picture of its own with another mould open); else of the newest
        // whose input is off for less than a closing so far (no closing).
        const int k = m_newestInput;
        if (on(k))
            return m_newest;
        if (const int open = newestOn(); open != 0)
            return open;
        return falling(k) && now - m_offSince[k] < closingMs ? m_newest : m_newest + 1;
    }
    // The opening pictures began lasts until its input comes: the pictures taken meanwhile are of
    // it. With none of these inputs ever seen on (not wired), each set of pictures is an opening of
    // its own.
    return m_inputTakes && m_seen != 0 ? m_newest : m_newest + 1;
}

void OpenInputs::closes(int k)
{
    m_closedOpening[k] = m_opening[k];
    if (const int back = m_newest - m_opening[k]; m_opening[k] != 0 && back >= 0 && back < 64)
        m_closedRecently |= quint64(1) << back;
}

void OpenInputs::newestIs(int opening)
{
    const int later = opening - m_newest;
    m_closedRecently = later < 64 ? m_closedRecently << later : 0;
    m_newest = opening;
}

bool OpenInputs::closedByAny(int opening) const
{
    for (int k = 0; k < kInputs; ++k)
        if (m_closedOpening[k] == opening)
            return true;
    const int back = m_newest - opening;
    return opening != 0 && back >= 0 && back < 64 && ((m_closedRecently >> back) & 1);
}

int OpenInputs::newestOn() const
{
    int newest = 0;
    for (int k = 0; k < kInputs; ++k)
        if (on(k) && m_opening[k] > newest)
            newest = m_opening[k];
    return newest;
}

int OpenInputs::otherPictureOpening() const
{
    for (int k = 0; k < kInputs; ++k)
        if (k != m_newestInput && on(k) && m_opening[k] != 0 && m_opening[k] != m_newest)
            return m_opening[k];
    return 0;
}

void OpenInputs::pictureTaken(int opening)
{
    m_pictured = std::max(m_pictured, opening);
}

void OpenInputs::beginByPictures(int opening, bool inputTakes)
{
    if (opening != m_newest + 1)
        return;
    newestIs(opening);
    m_newestInput = -1;
    m_inputTakes = inputTakes;
}
