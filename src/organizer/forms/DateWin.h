#pragma once
// TFRM_Date ("农历日历表"): a Gregorian month as a grid of 37 day cells, seven to a row from
// Sunday, each with the day number above its lunar text (DateCn's cellText, coloured by kind),
// and for the chosen day its stem-branch year, star sign, lunar date, solar term and festivals.
// The year and the month are changed through the right-click menus of their labels (1900-2050),
// "今天" goes back to today. Dragging the picture or the frame moves the window, or the
// calendar within the panel it is embedded in.

#include <QDate>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QMenu;

namespace tavenor::organizer {

class TFRM_Date : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellCount = 37;
    static constexpr int kCellWidth = 38;
    static constexpr int kRowHeight = 32;
    static constexpr int kFirstMenuYear = 1900;
    static constexpr int kLastMenuYear = 2050;

    // Opens on `today` (the day the window is created).
    explicit TFRM_Date(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

    // Redraws the grid for the month of `date` and chooses the day.
    void showDate(const QDate& date);
    // Chooses a day of the shown month (clamped to its length) without redrawing the grid.
    void chooseDay(int day);
    QDate chosenDate() const { return chosen_; }

    QMenu* yearMenu() const { return menuYear_; }
    QMenu* monthMenu() const { return menuMonth_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DayCell {
        QWidget* box = nullptr;
        QLabel* number = nullptr;
        QLabel* text = nullptr;
    };

    void buildMenus();
    void showChosenDay();
    void chooseYear(int year);
    void chooseMonth(int month);
    QRect cellRect(int index) const; // index 1..37

    QDate chosen_;
    QLabel* label1_;  // year
    QLabel* label20_; // "年"
    QLabel* label17_; // month
    QLabel* label16_; // "月"
    QLabel* label21_;
    QLabel* label22_;
    QLabel* lbl1_;
    QLabel* lbl2_;
    QLabel* lbl3_;
    QLabel* lbl4_;
    QLabel* imageToday_;
    QLabel* picture_;
    QFrame* frame_;
    QFrame* shape2_;
    QMenu* menuYear_;
    QMenu* menuMonth_;
    std::array<DayCell, kCellCount> cells_;
    QPoint dragOffset_;
    bool dragging_ = false;
};

} // namespace tavenor::organizer
