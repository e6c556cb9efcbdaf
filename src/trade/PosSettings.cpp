/*
 * Reads, checks, edits and saves the cashier settings as item/text pairs in the settings store.
 * pageItems is the one list of item names and their texts for each page: readPosSettings walks it
 * over the defaults to know what to read, setPosSettingItem parses each text back with range
 * checks, and savePosSettings writes one page's list after checkPosSettings passes. Hot keys pass
 * between Qt key events and stored Windows codes through vkOf and keyName, which share the kKeys
 * table; modifier flags are added above the low byte.
 */
#include "PosSettings.h"

#include "store/ConfigStore.h"
#include "store/Database.h"

#include <Qt>

namespace tavenor::trade {

namespace {

// Default-constructed settings give both the default text of every item and the fixed list of item
// names each page owns.
const PosSettings kDefaults;

// Item names are 1-based: matchItem(0) is "InputMatch1", matching the stored names HotKey1 …
// HotKey13.
QString matchItem(int i) { return QStringLiteral("InputMatch%1").arg(i + 1); }
QString hotKeyItem(int i) { return QStringLiteral("HotKey%1").arg(i + 1); }
const QString kPrintCheck = QStringLiteral("printCheck");
const QString kPrintTitle = QStringLiteral("printTitle");
const QString kPrintFooter = QStringLiteral("printFooter");
const QString kPrinter = QStringLiteral("printer");
const QString kPaperWidth = QStringLiteral("paperWidth");
const QString kPanel1 = QStringLiteral("PanelShow1");
const QString kPanel2 = QStringLiteral("PanelShow2");
const QString kChangeStep = QStringLiteral("changeStep");

// Index 2 is the barcode, which takes 0–3; the other fields take 0–2.
int matchLimit(int i) { return i == 2 ? 3 : 2; }

// The texts of the items, in the settings' order, grouped by the page that saves them.
QList<std::pair<QString, QString>> pageItems(const PosSettings& s, PosPage page) {
    QList<std::pair<QString, QString>> out;
    switch (page) {
    case PosPage::InputMatch:
        for (int i = 0; i < 5; ++i)
            out.append({matchItem(i), QString::number(s.inputMatch[i])});
        break;
    case PosPage::HotKeys:
        for (int i = 0; i < kPosActionCount; ++i)
            out.append({hotKeyItem(i), QString::number(s.hotKeys[i])});
        break;
    case PosPage::Receipt:
        out.append({kPrintCheck, s.printCheck ? QStringLiteral("True") : QStringLiteral("False")});
        out.append({kPrintTitle, s.printTitle});
        out.append({kPrintFooter, s.printFooter});
        out.append({kPrinter, s.printer});
        out.append({kPaperWidth, QString::number(s.paperWidthMm)});
        break;
    case PosPage::Other:
        // Stored inverted: "0" means the panel is shown, as the parsing below reads it back.
        out.append({kPanel1, s.accountPanelShown ? QStringLiteral("0") : QStringLiteral("1")});
        out.append({kPanel2, s.buttonPanelShown ? QStringLiteral("0") : QStringLiteral("1")});
        // Prints the step with as many decimals as it needs: 100 units gives two, 1000 gives one
        // (1000 % 1000 is 0, 1000 % 10000 is not), 10000 gives none.
        out.append({kChangeStep, s.changeStep.toString(s.changeStep.units() % 1000 ? 2 : (s.changeStep.units() % 10000 ? 1 : 0))});
        break;
    }
    return out;
}

constexpr PosPage kPages[] = {PosPage::InputMatch, PosPage::HotKeys, PosPage::Receipt, PosPage::Other};

// The trimmed text as an integer within lo..hi inclusive; nothing for a non-number or a value out
// of range, so " 2 " gives 2 and "4" against 0..3 gives nothing.
std::optional<int> wholeIn(const QString& text, int lo, int hi) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok && v >= lo && v <= hi ? std::optional<int>(v) : std::nullopt;
}

// Space, digits, letters and the keypad range 0x60–0x6F count as typing keys; Shift alone does not
// make them safe, so Shift+A (8257) is bare while Alt+A (32833) is not.
bool isBareTypingKey(int code) {
    const int key = code & 0xFF;
    const bool typing = key == 0x20 || (key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A) ||
                        (key >= 0x60 && key <= 0x6F);
    return typing && (code & (kHotKeyCtrl | kHotKeyAlt)) == 0;
}

// Windows key codes and Qt's keys, both ways (the keypad's keys carry Qt's keypad flag).
struct KeyPair {
    int vk;
    int qt;
    bool keypad;
    const char* name;
};
// The keypad flag separates keypad operators from other keys that share the same Qt key.
const KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace, false, "Backspace"}, {0x09, Qt::Key_Tab, false, "Tab"},
    {0x0D, Qt::Key_Return, false, "Enter"},        {0x1B, Qt::Key_Escape, false, "Esc"},
    {0x20, Qt::Key_Space, false, "Space"},         {0x21, Qt::Key_PageUp, false, "PgUp"},
    {0x22, Qt::Key_PageDown, false, "PgDn"},       {0x23, Qt::Key_End, false, "End"},
    {0x24, Qt::Key_Home, false, "Home"},           {0x25, Qt::Key_Left, false, "Left"},
    {0x26, Qt::Key_Up, false, "Up"},               {0x27, Qt::Key_Right, false, "Right"},
    {0x28, Qt::Key_Down, false, "Down"},           {0x2D, Qt::Key_Insert, false, "Ins"},
    {0x2E, Qt::Key_Delete, false, "Del"},          {0x6A, Qt::Key_Asterisk, true, "Num *"},
    {0x6B, Qt::Key_Plus, true, "Num +"},           {0x6D, Qt::Key_Minus, true, "Num -"},
    {0x6E, Qt::Key_Period, true, "Num ."},         {0x6F, Qt::Key_Slash, true, "Num /"},
};

// Qt's key values for 0–9 and A–Z equal the Windows codes, so they pass through; keypad digits are
// tested first so that Num 5 becomes 0x65 rather than 0x35. Keypad Enter maps to the Return code.
// A table entry without the keypad flag also matches keypad presses (keypad arrows), while a
// keypad entry matches keypad presses only. 0 means no code.
int vkOf(int qtKey, bool keypad) {
    if (qtKey == Qt::Key_Enter)
        return 0x0D;
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey && (k.keypad == keypad || !k.keypad))
            return k.vk;
    return 0;
}

// The inverse of vkOf for display; a code with no name shows as "#" and its number.
QString keyName(int vk) {
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return QString(QChar(vk));
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("Num %1").arg(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x7B)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    for (const KeyPair& k : kKeys)
        if (k.vk == vk)
            return QString::fromLatin1(k.name);
    return QStringLiteral("#%1").arg(vk);
}

} // namespace

// Index i names the action of hotKeys[i], so the order must follow PosAction.
const QStringList& posActionNames() {
    static const QStringList names{
        QStringLiteral("收银"), QStringLiteral("修改数量"), QStringLiteral("修改单价"), QStringLiteral("挂单"),
        QStringLiteral("取单"), QStringLiteral("删除"),     QStringLiteral("清除"),     QStringLiteral("设置"),
        QStringLiteral("打印"), QStringLiteral("上移"),     QStringLiteral("下移"),     QStringLiteral("定位"),
        QStringLiteral("聚焦")};
    return names;
}

// Item names match case-insensitively; a rejected value leaves the settings unchanged and returns
// false.
bool setPosSettingItem(PosSettings& s, const QString& item, const QString& value) {
    for (int i = 0; i < 5; ++i)
        if (item.compare(matchItem(i), Qt::CaseInsensitive) == 0) {
            const auto v = wholeIn(value, 0, matchLimit(i));
            if (v)
                s.inputMatch[i] = *v;
            return v.has_value();
        }
    for (int i = 0; i < kPosActionCount; ++i)
        if (item.compare(hotKeyItem(i), Qt::CaseInsensitive) == 0) {
            const auto v = wholeIn(value, 0, 0xFFFF);
            if (v)
                s.hotKeys[i] = *v;
            return v.has_value();
        }
    if (item.compare(kPrintCheck, Qt::CaseInsensitive) == 0) {
        // "True"/"False" as the window stores them; "0" reads as false.
        s.printCheck = store::settingIsTrue(value.trimmed().toLower());
        return true;
    }
    if (item.compare(kPrintTitle, Qt::CaseInsensitive) == 0) {
        s.printTitle = value;
        return true;
    }
    if (item.compare(kPrintFooter, Qt::CaseInsensitive) == 0) {
        s.printFooter = value;
        return true;
    }
    if (item.compare(kPrinter, Qt::CaseInsensitive) == 0) {
        s.printer = value.trimmed();
        return true;
    }
    if (item.compare(kPaperWidth, Qt::CaseInsensitive) == 0) {
        // The range check only screens non-numbers; 70 passes it and is then refused because only
        // 58 and 80 are taken.
        const auto v = wholeIn(value, 58, 80);
        if (v && (*v == 58 || *v == 80))
            s.paperWidthMm = *v;
        return v && (*v == 58 || *v == 80);
    }
    if (item.compare(kPanel1, Qt::CaseInsensitive) == 0 || item.compare(kPanel2, Qt::CaseInsensitive) == 0) {
        const auto v = wholeIn(value, 0, 1);
        if (v)
            (item.compare(kPanel1, Qt::CaseInsensitive) == 0 ? s.accountPanelShown : s.buttonPanelShown) = *v == 0;
        return v.has_value();
    }
    if (item.compare(kChangeStep, Qt::CaseInsensitive) == 0) {
        const std::optional<Money> step = Money::parse(value.trimmed());
        // Only the three steps of 100, 1000 or 10000 units are taken; any other amount is refused.
        const bool ok = step && (step->units() == 100 || step->units() == 1000 || step->units() == 10000);
        if (ok)
            s.changeStep = *step;
        return ok;
    }
    return false;
}

// Unknown items fall to the Other page.
PosPage pageOfPosItem(const QString& item) {
    for (PosPage page : kPages)
        for (const auto& [name, value] : pageItems(kDefaults, page))
            if (name.compare(item, Qt::CaseInsensitive) == 0)
                return page;
    return PosPage::Other;
}

// Each item is read with its default text; a stored text the parser refuses is replaced by the
// default, so an out-of-range value never reaches the settings.
PosSettings readPosSettings(const QSqlDatabase& db) {
    PosSettings s;
    for (PosPage page : kPages)
        for (const auto& [item, defaultValue] : pageItems(kDefaults, page)) {
            const QString stored = store::readSetting(db, kPosGroup, item, defaultValue);
            if (!setPosSettingItem(s, item, stored))
                setPosSettingItem(s, item, defaultValue);
        }
    return s;
}

// Only the hot-key page has checks. Codes are tested in action order and the first problem wins:
// any code whose low byte is Enter, whatever its modifiers; a bare typing key; or a code already
// given to an earlier action, named in the message. Unassigned keys (0) are skipped.
QString checkPosSettings(const PosSettings& s, PosPage page) {
    if (page != PosPage::HotKeys)
        return {};
    const QStringList& names = posActionNames();
    for (int i = 0; i < kPosActionCount; ++i) {
        const int code = s.hotKeys[i];
        if (code == 0)
            continue;
        if ((code & 0xFF) == 0x0D)
            return kMsgHotKeyReserved.arg(names[i], posHotKeyText(code));
        if (isBareTypingKey(code))
            return kMsgHotKeyBare.arg(names[i], posHotKeyText(code));
        for (int j = 0; j < i; ++j)
            if (s.hotKeys[j] == code)
                return kMsgHotKeyTwice.arg(posHotKeyText(code), names[j], names[i]);
    }
    return {};
}

// Nothing is written when the check fails; otherwise only the page's items are written and
// committed together in one transaction.
QString savePosSettings(const QSqlDatabase& db, const PosSettings& settings, PosPage page) {
    if (const QString problem = checkPosSettings(settings, page); !problem.isEmpty())
        return problem;
    store::Transaction tx(db);
    for (const auto& [item, value] : pageItems(settings, page))
        store::writeSetting(db, kPosGroup, item, value);
    tx.commit();
    return {};
}

// Values and defaults are paired by position, which holds because pageItems gives the same item
// list for a page whatever the settings hold.
QList<PosSettingItem> posSettingItems(const PosSettings& settings) {
    QList<PosSettingItem> out;
    for (PosPage page : kPages) {
        const auto values = pageItems(settings, page);
        const auto defaults = pageItems(kDefaults, page);
        for (qsizetype i = 0; i < values.size(); ++i)
            out.append({values[i].first, values[i].second, defaults[i].second});
    }
    return out;
}

// The keypad modifier only chooses the key code and is not stored. Example: Ctrl+F12 gives 0x70 +
// 11 = 123, plus 16384 = 16507.
int posHotKeyOf(int qtKey, int qtModifiers) {
    const int vk = vkOf(qtKey, (qtModifiers & Qt::KeypadModifier) != 0);
    if (vk == 0)
        return 0;
    int code = vk;
    if (qtModifiers & Qt::ShiftModifier)
        code += kHotKeyShift;
    if (qtModifiers & Qt::ControlModifier)
        code += kHotKeyCtrl;
    if (qtModifiers & Qt::AltModifier)
        code += kHotKeyAlt;
    return code;
}

// Prefixes always come in the order Ctrl, Alt, Shift; 32833 gives "Alt+" and keyName(65), "Alt+A".
QString posHotKeyText(int code) {
    if (code == 0)
        return {};
    QString text;
    if (code & kHotKeyCtrl)
        text += QStringLiteral("Ctrl+");
    if (code & kHotKeyAlt)
        text += QStringLiteral("Alt+");
    if (code & kHotKeyShift)
        text += QStringLiteral("Shift+");
    return text + keyName(code & 0xFF);
}

// The first action holding the code wins; 0 is refused up front, so actions without a hot key are
// never matched.
int posActionOfHotKey(const PosSettings& settings, int code) {
    if (code == 0)
        return -1;
    for (int i = 0; i < kPosActionCount; ++i)
        if (settings.hotKeys[i] == code)
            return i;
    return -1;
}

} // namespace tavenor::trade
