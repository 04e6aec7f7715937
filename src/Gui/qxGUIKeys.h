// Preparing a screen puts the string tables' texts in place of its keys; a
// screen prepared again (after the tables were loaded anew) starts from its
// keys, never from texts of tables that are gone.
#pragma once
#include "Gui/stdMenu.h"

template <int N>
struct qxGUIKeys {
    const char16_t* aKeys[N];
    int kept;
};

// The keys as the element table holds them before any preparing.
template <int N>
inline qxGUIKeys<N> qxGUIKeys_Of(const stdMenuElement* elements)
{
    qxGUIKeys<N> keys {};
    for (int i = 0; i < N; i++)
        keys.aKeys[i] = elements[i].text;
    keys.kept = 1;
    return keys;
}

template <int N>
inline void qxGUIKeys_Restore(qxGUIKeys<N>* keys, stdMenuElement* elements)
{
    for (int i = 0; i < N; i++) {
        if (keys->kept)
            elements[i].text = keys->aKeys[i];
        else
            keys->aKeys[i] = elements[i].text;
    }
    keys->kept = 1;
}
