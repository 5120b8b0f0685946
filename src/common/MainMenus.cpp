/*
 * Keeps the registered IMainMenus in a file-local pointer and forwards disable and enable to it,
 * doing nothing while none is registered.
 */
#include "MainMenus.h"

namespace endomira {

namespace {

IMainMenus* gMenus = nullptr;

} // namespace

void SetMainMenus(IMainMenus* menus) {
    gMenus = menus;
}

IMainMenus* MainMenus() {
    return gMenus;
}

void DisableMenus() {
    if (gMenus != nullptr) {
        gMenus->DisableMenus();
    }
}

void EnableMenus() {
    if (gMenus != nullptr) {
        gMenus->EnableMenus();
    }
}

} // namespace endomira
