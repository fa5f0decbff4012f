// Libraries (over dlopen), the program's icon resources and the standard cursors.
#include <dlfcn.h>

#include <map>
#include <memory>

#include <QFile>
#include <QIcon>

#include "win32/window_system.h"

namespace win32 {

// An HICON is the address of a QIcon that LoadIconW keeps in its map, so the handle is cast
// straight back to it with no lookup.
QIcon* iconFromHandle(HICON icon) {
    return reinterpret_cast<QIcon*>(icon);
}

namespace {

// Pairs a standard cursor id with the Qt shape that stands for it; an HCURSOR handed out by
// LoadCursorW is the address of one of these entries.
struct CursorEntry {
    ULONG_PTR id;
    Qt::CursorShape shape;
};
constexpr CursorEntry cursors[] = {
    {32512, Qt::ArrowCursor},
    {32513, Qt::IBeamCursor},
    {32514, Qt::WaitCursor},
    {32649, Qt::PointingHandCursor},
};

}  // namespace

// Matches the handle against the address of each table entry; any other handle, null included,
// gives the arrow.
Qt::CursorShape cursorFromHandle(HCURSOR cursor) {
    for (const CursorEntry& entry : cursors) {
        if (reinterpret_cast<HCURSOR>(const_cast<CursorEntry*>(&entry)) == cursor) return entry.shape;
    }
    return Qt::ArrowCursor;
}

}  // namespace win32

using namespace win32;

HMODULE LoadLibraryA(LPCSTR fileName) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // RTLD_NOW resolves every symbol before dlopen returns, so a library with an unresolved symbol
    // fails here rather than at its first call; RTLD_LOCAL keeps its symbols from resolving
    // libraries loaded later.
    void* module = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(module);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (!module || !name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The untyped symbol is cast to the function-pointer type the caller expects.
    void* symbol = dlsym(module, name);
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module || dlclose(module) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) {
        // dlopen with a null name gives the main program; kept in a static, so every call shares
        // one handle and one reference.
        static void* program = dlopen(nullptr, RTLD_LAZY);
        return static_cast<HMODULE>(program);
    }
    // A module already loaded, without taking a reference to it (the one dlopen takes is given back).
    const QByteArray name = toQString(moduleName).toUtf8();
    // RTLD_NOLOAD gives null for a library that is not loaded yet instead of loading it.
    void* module = dlopen(name.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(module);
    return static_cast<HMODULE>(module);
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
    // Only integer resource ids are served; a name given as a string fails.
    if (!name || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Icons stay loaded for the life of the process, as shared icons do on Windows.
    static std::map<ULONG_PTR, std::unique_ptr<QIcon>> icons;
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    auto& icon = icons[id];
    if (!icon) {
        // The id picks a PNG among the Qt resources: id 101 reads :/win32/icon/101.png.
        const QString path = QStringLiteral(":/win32/icon/%1.png").arg(id);
        if (!QFile::exists(path)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            // The lookup above made an empty slot; erasing it means a later call checks for the
            // file again.
            icons.erase(id);
            return nullptr;
        }
        icon = std::make_unique<QIcon>(path);
    }
    return reinterpret_cast<HICON>(icon.get());
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only system cursors (no instance) asked for by an integer id in the table are found.
    if (!instance && IS_INTRESOURCE(name)) {
        for (const CursorEntry& entry : cursors) {
            if (entry.id == reinterpret_cast<ULONG_PTR>(name))
                return reinterpret_cast<HCURSOR>(const_cast<CursorEntry*>(&entry));
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}
