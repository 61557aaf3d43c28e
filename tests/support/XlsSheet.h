/*
 * Loads FreeXL at run time, opens a workbook, selects its first sheet and hands out cells as
 * strings tagged with their type, so a test can compare type and value in one go. The constructor
 * reports through ok instead of throwing. Check ok before calling at(), which relies on the open
 * handle and the loaded functions. The handle is closed with the object.
 */
#pragma once

// An xls file read back cell by cell through FreeXL, for tests of exports.
#include <QFile>
#include <QString>

#include <dlfcn.h>
#include <freexl.h>

namespace kovira::test {

// FreeXL, loaded where it is installed with the build's other libraries.
struct FreeXl {
    // Has to stay the first member: members are initialised in declaration order, and each pointer
    // below is looked up through lib, or is null when the library did not load.
    void *lib = dlopen("libfreexl.so.1", RTLD_NOW);
    decltype(&freexl_open) open = lib ? reinterpret_cast<decltype(&freexl_open)>(dlsym(lib, "freexl_open")) : nullptr;
    decltype(&freexl_select_active_worksheet) select = lib ? reinterpret_cast<decltype(&freexl_select_active_worksheet)>(dlsym(lib, "freexl_select_active_worksheet")) : nullptr;
    decltype(&freexl_worksheet_dimensions) dims = lib ? reinterpret_cast<decltype(&freexl_worksheet_dimensions)>(dlsym(lib, "freexl_worksheet_dimensions")) : nullptr;
    decltype(&freexl_get_cell_value) cell = lib ? reinterpret_cast<decltype(&freexl_get_cell_value)>(dlsym(lib, "freexl_get_cell_value")) : nullptr;
    decltype(&freexl_close) close = lib ? reinterpret_cast<decltype(&freexl_close)>(dlsym(lib, "freexl_close")) : nullptr;
};

struct XlsSheet {
    bool ok = false;
    unsigned int rows = 0;
    unsigned short columns = 0;
    const void *handle = nullptr;
    FreeXl fx;
    explicit XlsSheet(const QString &path)
    {
        // A missing library ends here with ok false and handle still null.
        if (!fx.open || fx.open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
            return;
        // Dimensions and cell reads apply to the active worksheet, so the selection comes first.
        ok = fx.select(handle, 0) == FREEXL_OK && fx.dims(handle, &rows, &columns) == FREEXL_OK;
    }
    ~XlsSheet()
    {
        if (handle)
            fx.close(handle);
    }
    // "t:text", "d:number", "i:int", "date:YYYY-MM-DD", "null"
    QString at(unsigned row, unsigned short col) const
    {
        // Row and column count from 0, so the last cell is at(rows - 1, columns - 1).
        FreeXL_CellValue v;
        if (fx.cell(handle, row, col, &v) != FREEXL_OK)
            return QStringLiteral("error");
        switch (v.type) {
        case FREEXL_CELL_INT: return QStringLiteral("i:%1").arg(v.value.int_value);
        // Fifteen significant digits hide binary rounding noise: 12.50 gives "d:12.5", and 0.1 +
        // 0.2 gives "d:0.3".
        case FREEXL_CELL_DOUBLE: return QStringLiteral("d:%1").arg(v.value.double_value, 0, 'g', 15);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return QStringLiteral("t:") + QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATE: return QStringLiteral("date:") + QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_DATETIME: return QStringLiteral("datetime:") + QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_NULL: return QStringLiteral("null");
        // A cell type not listed above shows its numeric code, so a failed comparison tells what
        // was found.
        default: return QStringLiteral("type%1").arg(v.type);
        }
    }
};

} // namespace kovira::test
