#pragma once
// The cashier's settings, kept in dUserCfg group "Pos" as texts: how a typed or scanned code is
// matched, the thirteen hot keys, the receipt and the panels.
//
// A hot key is stored as a Windows key code in the low byte plus the modifier flags Shift 8192,
// Ctrl 16384, Alt 32768 ("123" F12, "32833" Alt+A, "16507" Ctrl+F12); 0 is no hot key. Keys are
// mapped to Qt's keys here (letters, digits, F1–F12, the keypad, arrows, Home/End, PgUp/PgDn,
// Ins/Del), so the stored values stay those of the older program.
//
// Two actions never share a hot key, and a letter, digit or space needs Ctrl or Alt: typed bare
// it would fire while a code is being typed.

#include "store/Money.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

namespace tavenor::trade {

inline const QString kPosGroup = QStringLiteral("Pos");
inline const QString kMsgPosSaved = QStringLiteral("保存成功!");
inline const QString kMsgHotKeyTwice = QStringLiteral("热键%1已用于“%2”，不能再用于“%3”！");
inline const QString kMsgHotKeyBare = QStringLiteral("“%1”的热键%2必须同时按Ctrl或Alt键！");
inline const QString kMsgHotKeyReserved = QStringLiteral("“%1”的热键不能是%2！");

inline constexpr int kHotKeyShift = 8192;
inline constexpr int kHotKeyCtrl = 16384;
inline constexpr int kHotKeyAlt = 32768;

enum class PosAction {
    Checkout = 0, // 收银
    Quantity,     // 修改数量
    Price,        // 修改单价
    Hold,         // 挂单
    TakeBack,     // 取单
    Delete,       // 删除
    Clear,        // 清除
    Settings,     // 设置
    Print,        // 打印
    Up,           // 上移
    Down,         // 下移
    Locate,       // 定位
    Focus,        // 聚焦
};
inline constexpr int kPosActionCount = 13;
// "收银", "修改数量", … in the order of HotKey1 … HotKey13.
const QStringList& posActionNames();

// The pages of the settings window; saving writes only the page shown.
enum class PosPage { InputMatch, HotKeys, Receipt, Other };

struct PosSettings {
    // GoodsNo, GoodsName, Barcode, Specifi, CodePY: 0 none, 1 exact, 2 fuzzy; the barcode: 0 none,
    // 1 exact, 2 exact or its last six characters, 3 fuzzy.
    std::array<int, 5> inputMatch{1, 0, 2, 0, 0};
    std::array<int, kPosActionCount> hotKeys{123,   113,   114,   32833, 32834, 32835, 32836,
                                             16507, 16502, 16503, 16504, 16505, 16506};
    bool printCheck = false;
    QString printTitle = QStringLiteral("欢迎光临蓝天超市");
    QString printFooter = QStringLiteral("保留此据做换货凭证（7天内有效）\r\n   谢谢惠顾!");
    QString printer;        // a CUPS queue; empty: the system's default printer
    int paperWidthMm = 58;  // 58 or 80
    bool accountPanelShown = true;
    bool buttonPanelShown = true;
    // The step the change is rounded to, half to even: 0.01, 0.1 or 1 元.
    Money changeStep = Money::fromUnits(1000);

    bool operator==(const PosSettings&) const = default;
};

// The stored settings; a missing item takes (and stores) its default, an unreadable one reads as
// its default.
PosSettings readPosSettings(const QSqlDatabase& db);
// The first problem of the page's values (hot keys twice, a bare letter or digit, a step that is
// none of the three, a paper width other than 58 or 80); empty when there is none.
QString checkPosSettings(const PosSettings& settings, PosPage page);
// Checks the page and writes its items only; the problem, or empty when saved.
QString savePosSettings(const QSqlDatabase& db, const PosSettings& settings, PosPage page);

// Every item as (item, stored value, default), in the settings' order.
struct PosSettingItem {
    QString item, value, defaultValue;
};
QList<PosSettingItem> posSettingItems(const PosSettings& settings);
// Sets one item from its stored text (tavenor-cli); false for an unknown item or a value the item
// cannot take.
bool setPosSettingItem(PosSettings& settings, const QString& item, const QString& value);
// The page an item is saved with.
PosPage pageOfPosItem(const QString& item);

// ---- Hot keys ------------------------------------------------------------------------------

// The stored code of a key pressed (a Qt::Key, keypad or not) with modifiers
// (Qt::KeyboardModifiers as int); 0 for a key that has no Windows code (a bare modifier, …).
int posHotKeyOf(int qtKey, int qtModifiers);
// "Ctrl+F12", "Alt+A", "F2", "Num 5"; empty for 0.
QString posHotKeyText(int code);
// The action whose hot key is `code`; -1 for none.
int posActionOfHotKey(const PosSettings& settings, int code);

} // namespace tavenor::trade
