/*
 * Builds and drives a month calendar widget: a fixed-size window with a gradient header holding
 * the year and month labels and a today button, a row of weekday titles, 37 day cells laid seven
 * to a row from Sunday, a blue frame over the chosen cell, and an info column on the right.
 * showDate redraws the cells for the month of a date and then calls showChosenDay, which moves the
 * frame and fills the info column. chooseDay, chooseYear and chooseMonth each change chosen_ and
 * reuse those two. Every mouse action arrives through eventFilter, which is installed on the
 * header pieces, the border frame and each cell box.
 */
#include "DateWin.h"

#include "organizer/DateCn.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace tavenor::organizer {

namespace {

constexpr int kGridLeft = 6;
constexpr int kGridTop = 56;
// The info column starts 10 px right of the grid at 6 + 7 × 38 + 10 = 282. The window is therefore
// 282 + 170 + 6 = 458 px wide and 56 + 6 × 32 + 8 = 256 px high, enough for six week rows.
constexpr int kInfoLeft = kGridLeft + 7 * TFRM_Date::kCellWidth + 10;
constexpr int kInfoWidth = 170;
constexpr int kWidth = kInfoLeft + kInfoWidth + 6;
constexpr int kHeight = kGridTop + 6 * TFRM_Date::kRowHeight + 8;

const QColor kRed(0xE0, 0x00, 0x00);
const QColor kOrange(0xFF, 0x80, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kBlack(Qt::black);

QString colourStyle(const QColor& c) {
    return QStringLiteral("color: %1;").arg(c.name());
}

// Picks the colour of a cell's lower line by the kind of its text. A plain lunar day name follows
// the day number's red or black, the name of a new lunar month is red, a solar term is blue, and
// either kind of festival is orange. The trailing return covers a kind value outside the listed
// cases.
QColor lowerLineColour(CellText::Kind kind, const QColor& dayColour) {
    switch (kind) {
    case CellText::LunarDayName:
        return dayColour;
    case CellText::LunarMonthName:
        return kRed;
    case CellText::SolarTerm:
        return kBlue;
    case CellText::GregorianFestival:
    case CellText::LunarFestival:
        return kOrange;
    }
    return dayColour;
}

// The "today" picture: a small sheet of a tear-off calendar.
QPixmap todayPicture() {
    // Painted once, at construction: the day number comes from the current date at that moment and
    // is not redrawn if the date later changes.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x99, 0x22, 0x22), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 2.5, 19, 18), 3, 3);
    p.setBrush(kRed);
    p.drawRect(QRectF(1.5, 2.5, 19, 6));
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1.5, 8.5, 19, 12), Qt::AlignCenter,
               QString::number(QDate::currentDate().day()));
    return pixmap;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Creation order sets the stacking. The border frame comes first, so it lies under every later
// sibling; the header labels, cells, chosen-day frame and info labels are created after it.
TFRM_Date::TFRM_Date(QWidget* parent, const QDate& today) : QWidget(parent) {
    setObjectName(QStringLiteral("FRM_Date"));
    setWindowTitle(QStringLiteral("农历日历表"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#FRM_Date { background: #FFFDF5; }"));

    // The frame and the picture: dragging them moves the calendar.
    frame_ = new QFrame(this);
    // The frame covers the whole window but lies beneath the other children. Its filter therefore
    // sees only presses that land where no other child is, and those start a drag.
    frame_->setObjectName(QStringLiteral("Shape1"));
    frame_->setGeometry(0, 0, kWidth, kHeight);
    frame_->setStyleSheet(QStringLiteral("#Shape1 { border: 1px solid #C8A060; }"));
    frame_->installEventFilter(this);
    picture_ = makeLabel(this, "Image1");
    picture_->setGeometry(1, 1, kWidth - 2, 28);
    picture_->setStyleSheet(QStringLiteral(
        "#Image1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #B22222,"
        " stop:1 #E8A040); }"));
    picture_->setCursor(Qt::SizeAllCursor);
    picture_->installEventFilter(this);

    const QString headStyle = QStringLiteral("color: white; font-size: 16px; font-weight: bold;");
    label1_ = makeLabel(this, "Label1");
    label1_->setGeometry(10, 4, 46, 22);
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label20_ = makeLabel(this, "Label20", QStringLiteral("年"));
    label20_->setGeometry(58, 4, 20, 22);
    label17_ = makeLabel(this, "Label17");
    label17_->setGeometry(80, 4, 24, 22);
    label17_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label16_ = makeLabel(this, "Label16", QStringLiteral("月"));
    label16_->setGeometry(106, 4, 20, 22);
    // The year and its "年" share one tooltip and open the year menu. PreventContextMenu keeps a
    // right click from also becoming a context-menu event, so the press handled in eventFilter
    // shows the only menu.
    for (QLabel* l : {label1_, label20_}) {
        l->setStyleSheet(headStyle);
        l->setToolTip(QStringLiteral("按右键改变显示年份"));
        l->setContextMenuPolicy(Qt::PreventContextMenu);
        l->installEventFilter(this);
    }
    for (QLabel* l : {label17_, label16_}) {
        l->setStyleSheet(headStyle);
        l->setToolTip(QStringLiteral("按右键改变显示月份"));
        l->setContextMenuPolicy(Qt::PreventContextMenu);
        l->installEventFilter(this);
    }

    imageToday_ = makeLabel(this, "image_today");
    imageToday_->setPixmap(todayPicture());
    imageToday_->setGeometry(kWidth - 70, 4, 22, 22);
    imageToday_->setToolTip(QStringLiteral("显示今天"));
    imageToday_->setCursor(Qt::PointingHandCursor);
    imageToday_->installEventFilter(this);
    lbl4_ = makeLabel(this, "lbl4", QStringLiteral("今天"));
    lbl4_->setGeometry(kWidth - 44, 4, 36, 22);
    lbl4_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lbl4_->setToolTip(QStringLiteral("显示今天"));
    lbl4_->setCursor(Qt::PointingHandCursor);
    lbl4_->installEventFilter(this);

    // Weekday titles, Sunday first.
    const QString weekdays[] = {QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                                QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                                QStringLiteral("六")};
    for (int c = 0; c < 7; ++c) {
        auto* title = new QLabel(weekdays[c], this);
        title->setAlignment(Qt::AlignCenter);
        title->setGeometry(kGridLeft + c * kCellWidth, 32, kCellWidth, 20);
        // Columns 0 and 6 are Sunday and Saturday, shown in red to match the weekend colour of the
        // day numbers in showDate.
        title->setStyleSheet(colourStyle(c == 0 || c == 6 ? kRed : kBlack) +
                             QStringLiteral(" font-weight: bold;"));
    }

    // Cells are created once and reused for every month. Each is named and placed with i + 1
    // because cellRect counts from 1. They start hidden, and showDate shows only the cells that
    // hold a day.
    for (int i = 0; i < kCellCount; ++i) {
        DayCell& cell = cells_[i];
        cell.box = new QWidget(this);
        cell.box->setObjectName(QStringLiteral("DayCell%1").arg(i + 1));
        cell.box->setGeometry(cellRect(i + 1));
        cell.box->setCursor(Qt::PointingHandCursor);
        cell.box->installEventFilter(this);
        cell.number = new QLabel(cell.box);
        cell.number->setObjectName(QStringLiteral("DayNum%1").arg(i + 1));
        cell.number->setAlignment(Qt::AlignCenter);
        cell.number->setGeometry(0, 1, kCellWidth, 16);
        cell.number->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
        // Both labels let presses through to the box beneath them, so the box's filter sees every
        // click in the cell.
        cell.number->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell.text = new QLabel(cell.box);
        cell.text->setObjectName(QStringLiteral("DayText%1").arg(i + 1));
        cell.text->setAlignment(Qt::AlignCenter);
        cell.text->setGeometry(0, 16, kCellWidth, 14);
        cell.text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont small = cell.text->font();
        small.setPixelSize(10);
        cell.text->setFont(small);
        cell.box->hide();
    }

    shape2_ = new QFrame(this);
    shape2_->setObjectName(QStringLiteral("Shape2"));
    shape2_->setStyleSheet(
        QStringLiteral("#Shape2 { border: 2px solid #1E5AC8; border-radius: 3px; }"));
    // Letting presses through keeps the chosen cell clickable beneath this frame.
    shape2_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The chosen day beside the grid.
    label21_ = makeLabel(this, "Label21");
    label21_->setGeometry(kInfoLeft, 36, kInfoWidth, 30);
    label21_->setStyleSheet(QStringLiteral("color: #B22222; font-size: 22px; font-weight: bold;"));
    label22_ = makeLabel(this, "Label22");
    label22_->setGeometry(kInfoLeft, 70, kInfoWidth, 22);
    label22_->setStyleSheet(QStringLiteral("color: #7A4A00; font-size: 15px;"));
    lbl1_ = makeLabel(this, "lbl1");
    lbl1_->setGeometry(kInfoLeft, 100, kInfoWidth, 20);
    lbl2_ = makeLabel(this, "lbl2");
    lbl2_->setGeometry(kInfoLeft, 124, kInfoWidth, 20);
    lbl3_ = makeLabel(this, "lbl3");
    lbl3_->setGeometry(kInfoLeft, 148, kInfoWidth, 40);
    lbl3_->setWordWrap(true);
    lbl3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl3_->setStyleSheet(QStringLiteral("color: %1;").arg(kOrange.name()));

    // Raised over the gradient picture so that presses on these labels reach their own filters
    // rather than starting a drag.
    for (QWidget* w : {static_cast<QWidget*>(label1_), static_cast<QWidget*>(label20_),
                       static_cast<QWidget*>(label17_), static_cast<QWidget*>(label16_),
                       static_cast<QWidget*>(imageToday_), static_cast<QWidget*>(lbl4_)})
        w->raise();

    buildMenus();
    // An invalid date falls back to the current date. showDate ignores invalid dates and would
    // otherwise leave chosen_ empty.
    showDate(today.isValid() ? today : QDate::currentDate());
}

void TFRM_Date::buildMenus() {
    menuYear_ = new QMenu(this);
    menuYear_->setObjectName(QStringLiteral("MenuYear"));
    // One submenu per decade from 1900 to 2040. Each lists the years from its decade to ten years
    // later, so the last one ends at 2050. Each action captures its year and calls chooseYear.
    for (int decade = kFirstMenuYear; decade < kLastMenuYear; decade += 10) {
        QMenu* sub = menuYear_->addMenu(QString::number(decade));
        sub->setObjectName(QStringLiteral("MenuDecade_%1").arg(decade));
        for (int year = decade; year <= decade + 10; ++year) {
            QAction* a = sub->addAction(QString::number(year));
            a->setObjectName(QStringLiteral("MenuYear_%1").arg(year));
            connect(a, &QAction::triggered, this, [this, year] { chooseYear(year); });
        }
    }
    menuMonth_ = new QMenu(this);
    menuMonth_->setObjectName(QStringLiteral("MenuMonth"));
    const QLocale locale; // the program's locale: Chinese month names
    for (int month = 1; month <= 12; ++month) {
        QAction* a = menuMonth_->addAction(locale.standaloneMonthName(month, QLocale::LongFormat));
        a->setObjectName(QStringLiteral("MenuMonth_%1").arg(month));
        connect(a, &QAction::triggered, this, [this, month] { chooseMonth(month); });
    }
}

// Maps a 1-based cell index to its place in the grid, seven cells per row. For example, index 9
// gives i = 8, column 1 and row 1, so x = 6 + 38 = 44 and y = 56 + 32 = 88.
QRect TFRM_Date::cellRect(int index) const {
    const int i = index - 1;
    return {kGridLeft + (i % 7) * kCellWidth, kGridTop + (i / 7) * kRowHeight, kCellWidth,
            kRowHeight};
}

void TFRM_Date::showDate(const QDate& date) {
    if (!date.isValid())
        return;
    chosen_ = date;
    label1_->setText(QString::number(date.year()));
    label17_->setText(QString::number(date.month()));

    // All cells are hidden first so that days 29 to 31 of a longer month shown earlier do not
    // linger.
    for (DayCell& cell : cells_)
        cell.box->hide();
    const QDate first(date.year(), date.month(), 1);
    // Qt numbers Monday 1 to Sunday 7, so % 7 + 1 turns Sunday into cell 1 and Saturday into cell
    // 7.
    const int firstCell = first.dayOfWeek() % 7 + 1; // Sunday = 1
    for (int d = 1; d <= date.daysInMonth(); ++d) {
        const QDate day(date.year(), date.month(), d);
        // The array index is zero-based, so day d sits at firstCell + d - 2. The worst case, a
        // 31-day month starting on a Saturday, reaches 7 + 31 - 2 = 36, the last of the 37 cells.
        DayCell& cell = cells_[firstCell + d - 2];
        const bool weekend = day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday;
        const QColor dayColour = weekend ? kRed : kBlack;
        const CellText lower = cellText(day);
        cell.number->setText(QString::number(d));
        cell.number->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; ") +
                                   colourStyle(dayColour));
        cell.text->setText(lower.text);
        cell.text->setStyleSheet(colourStyle(lowerLineColour(lower.kind, dayColour)));
        // eventFilter reads this day number back from the box when the cell is clicked.
        cell.box->setProperty("day", d);
        cell.box->show();
    }
    showChosenDay();
}

void TFRM_Date::chooseDay(int day) {
    const QDate first(chosen_.year(), chosen_.month(), 1);
    // Clamps to the shown month: asking for day 31 while February 2024 is shown chooses the 29th.
    // The grid is not rebuilt; only the frame and the info column change.
    chosen_ = first.addDays(qBound(1, day, first.daysInMonth()) - 1);
    showChosenDay();
}

void TFRM_Date::chooseYear(int year) {
    const QDate first(year, chosen_.month(), 1);
    // Keeps the chosen day if the new month has it, otherwise uses the month's last day. For
    // example, 29 February 2024 moved to 2023 becomes 28 February. chooseMonth works the same way.
    showDate(first.addDays(qMin(chosen_.day(), first.daysInMonth()) - 1));
}

void TFRM_Date::chooseMonth(int month) {
    const QDate first(chosen_.year(), month, 1);
    showDate(first.addDays(qMin(chosen_.day(), first.daysInMonth()) - 1));
}

void TFRM_Date::showChosenDay() {
    const QDate& d = chosen_;
    const int firstCell = QDate(d.year(), d.month(), 1).dayOfWeek() % 7 + 1;
    // This uses the same cell arithmetic as showDate, but one-based for cellRect. 1 September 2024
    // is a Sunday, so the 15th lands in cell 1 + 15 - 1 = 15, the first cell of the third row.
    shape2_->setGeometry(cellRect(firstCell + d.day() - 1));
    shape2_->show();
    shape2_->raise();
    label21_->setText(stemBranchAnimal(d));
    label22_->setText(starSign(d));
    lbl1_->setText(QStringLiteral("选定日期为：") + d.toString(QStringLiteral("yyyy-MM-dd")));
    lbl2_->setText(stemBranchDateText(d));
    QStringList parts;
    // The solar term, lunar festival and Gregorian festival are joined by spaces, skipping empty
    // ones, so a day with none of them leaves the line blank.
    for (const QString& s : {solarTerm(d), lunarFestival(d), gregorianFestival(d)})
        if (!s.isEmpty())
            parts << s;
    lbl3_->setText(parts.join(QLatin1Char(' ')));
}

bool TFRM_Date::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Right presses on the year or month labels pop up the matching menu at the cursor and are
        // consumed. Any other press that is not a left press is passed on.
        if (me->button() == Qt::RightButton) {
            if (watched == label1_ || watched == label20_) {
                menuYear_->popup(me->globalPosition().toPoint());
                return true;
            }
            if (watched == label17_ || watched == label16_) {
                menuMonth_->popup(me->globalPosition().toPoint());
                return true;
            }
        }
        if (me->button() != Qt::LeftButton)
            return false;
        if (watched == lbl4_ || watched == imageToday_) {
            showDate(QDate::currentDate());
            return true;
        }
        if (watched == picture_ || watched == frame_) {
            dragging_ = true;
            // The offset between the cursor and the widget's position stays fixed for the whole
            // drag, so each move places the widget at the cursor minus that offset.
            dragOffset_ = me->globalPosition().toPoint() - pos();
            return true;
        }
        for (const DayCell& cell : cells_)
            if (watched == cell.box) {
                chooseDay(cell.box->property("day").toInt());
                return true;
            }
    } else if (type == QEvent::MouseMove && dragging_) {
        auto* me = static_cast<QMouseEvent*>(event);
        QPoint to = me->globalPosition().toPoint() - dragOffset_;
        if (!isWindow() && parentWidget()) {
            // Embedded: stays inside the panel that holds it.
            const QSize room = parentWidget()->size() - size();
            // Clamped so the calendar stays whole inside its parent. In a 400 × 300 panel the 458
            // × 256 calendar has room of -58 × 44, so x is pinned to 0 and y is kept within 0 to
            // 44.
            to = QPoint(qBound(0, to.x(), qMax(0, room.width())),
                        qBound(0, to.y(), qMax(0, room.height())));
        }
        move(to);
        return true;
    } else if (type == QEvent::MouseButtonRelease && dragging_) {
        // Releasing ends the drag; later moves fall through to the base filter.
        dragging_ = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavenor::organizer
