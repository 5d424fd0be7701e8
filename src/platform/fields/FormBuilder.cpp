/*
 * Turns a form description's tree of nodes into Qt widgets and layouts, then wires behaviour onto
 * the finished controls. widgetOf dispatches on a node's type. Containers, rows and tab pages
 * recurse through addChildren, which sets a field's outer caption before its control, while
 * control builds each field shape: text, memo, date, option groups, tick sets, box grids and the
 * tooth chart. wireReactions, chooseOnTyping and applyTabOrder find controls by object name in the
 * built window, so they must run after buildForm, in the order DescribedForm's constructor uses.
 * Button actions live in one registry shared by all windows and are looked up at each click.
 */
#include "platform/fields/FormBuilder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/KeyFilter.h"
#include "platform/fields/Builder.h"
#include "platform/fields/Groups.h"
#include "platform/fields/ItemGrid.h"

namespace platform::fields {

namespace {

QHash<QString, Action> &actions()
{
    // A function-local static is created on first use, so registerAction can run before any window
    // exists and every window's buttons see the same entries.
    static QHash<QString, Action> registry;
    return registry;
}

QLabel *captionLabel(const QString &text, bool bold = false)
{
    auto *l = new QLabel(text);
    if (bold) {
        // The label's own font is copied and only its weight changed, so its family and size stay
        // as the style gives them.
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QWidget *holder(QLayout *layout)
{
    auto *w = new QWidget;
    // Zero margins let holders nest inside each other without adding padding at each level; the
    // new widget takes ownership of the layout.
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

bool isField(const Node &n, FieldShape shape)
{
    // A node of another type counts as no field, whatever shape its field spec holds.
    return n.type == NodeType::Field && n.field.shape == shape;
}

// A field's caption goes in a label before its control, except a check
// box's, which is its own.
bool hasOuterCaption(const Node &n)
{
    return n.type == NodeType::Field && !n.caption.isEmpty() && n.field.shape != FieldShape::Check;
}

// Declared ahead because addChildren and widgetOf call each other through containers, rows and
// tabs.
void addChildren(QBoxLayout *layout, const QList<Node> &children);

bool hasControl(const Node &n)
{
    // These three shapes get no widget from control, and gridWidget skips them without using a
    // cell; any node that is not a field counts as having a control.
    return !(isField(n, FieldShape::Constant) || isField(n, FieldShape::SaveTime) || isField(n, FieldShape::Custom));
}

// A control of a window being built: found without running its load step.
QWidget *named(QWidget *window, const QString &name)
{
    // findChild searches all descendants, not only direct children; a missing name throws
    // ControlError with the window's and the control's names instead of returning null.
    QWidget *w = window->findChild<QWidget *>(name);
    if (!w)
        throw ControlError(window->objectName(), name);
    return w;
}

void empty(QWidget *box)
{
    // Only line edits and plain text edits are cleared; any other widget is left as it is.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->clear();
    else if (auto *m = qobject_cast<QPlainTextEdit *>(box))
        m->clear();
}

// A field's control alone (without its outer caption).
QWidget *control(const Node &n);

QWidget *typedInCapitals(QWidget *box, const FieldSpec &f)
{
    // The box is returned unchanged so the call can sit inside withNote.
    if (f.capitals)
        attachKeyFilter(box, upperCaseKey);
    return box;
}

QWidget *withNote(QWidget *w, const Node &n)
{
    // The tooth chart puts its note under the chart itself, so it is left out here. Otherwise the
    // control and its note share a row whose trailing stretch keeps both at the left.
    if (n.field.note.isEmpty() || n.field.shape == FieldShape::Teeth)
        return w;
    auto *layout = new QHBoxLayout;
    layout->addWidget(w);
    layout->addWidget(captionLabel(n.field.note));
    layout->addStretch(1);
    return holder(layout);
}

// The widgets that go with an option or a tick, after it.
QWidget *besideOf(const Item &item)
{
    // Callers test for null: an item without beside widgets gets no cell.
    if (item.beside.isEmpty())
        return nullptr;
    auto *layout = new QHBoxLayout;
    addChildren(layout, item.beside);
    return holder(layout);
}

// Clears the double-clicked element of its group: the double-click's first
// click chose it, so the group is left with none chosen.
class ClearOnDoubleClick : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *b = qobject_cast<QAbstractButton *>(watched);
        // Other events and other watched objects pass through untouched.
        if (!b || event->type() != QEvent::MouseButtonDblClick)
            return false;
        b->setDown(false);  // so the release that follows clicks nothing
        unselect(b);
        // Returning true consumes the double-click so the button does not handle it as a new
        // press.
        return true;
    }
};

// One of five layouts is picked, in this order: headed columns, one line (inLine), given row
// lengths (optionRows), columns of `lines` rows with a beside cell each, or a single row. All
// buttons, hidden ones included, are then made one exclusive group.
QWidget *optionGroupWidget(const Node &n)
{
    const FieldSpec &f = n.field;
    bool anyBeside = false;
    // Computed before laying out, since one item with beside widgets switches every item to the
    // two-cell layout.
    for (const Item &item : f.items)
        anyBeside = anyBeside || !item.beside.isEmpty();
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    QList<QAbstractButton *> buttons;
    int r = 0, c = 0, widest = 0;
    // Headings over the columns: element i stands in column i modulo their
    // number, one row for each round of the headings, every column as wide.
    const int headed = f.inLine ? 0 : int(f.headings.size());
    for (int h = 0; h < headed; ++h) {
        QLabel *heading = captionLabel(f.headings.at(h), true);
        heading->setObjectName(n.name + QStringLiteral("Heading_") + QString::number(h));
        grid->addWidget(heading, 0, h);
        grid->setColumnStretch(h, 1);
    }
    for (const Item &item : f.items) {
        QRadioButton *b = optionButton(n.name, item.element, item.caption);
        // The item's control name replaces the button's own; chooseOnTyping's elementName looks up
        // the same override.
        if (!item.control.isEmpty())
            b->setObjectName(item.control);
        if (item.hidden)
            b->setVisible(false);
        buttons << b;
        // Only the button whose element equals the preset is chosen; when none matches, the group
        // opens with nothing chosen.
        if (item.element == f.preset)
            b->setChecked(true);
        if (headed > 0) {
            const int index = int(buttons.size()) - 1;
            // With 3 headings, the fifth button (index 4) goes to row 1 + 4/3 = 2, column 4 % 3 =
            // 1.
            grid->addWidget(b, 1 + index / headed, index % headed, Qt::AlignLeft);
        } else if (f.inLine) {
            // Each button takes a column and its beside widget the next, so c counts cells, not
            // items.
            grid->addWidget(b, 0, c++);
            if (QWidget *beside = besideOf(item))
                grid->addWidget(beside, 0, c++);
        } else if (!f.optionRows.isEmpty()) {
            // optionRows gives the number of buttons in each row. With {2, 3}, buttons 0 and 1
            // fill row 0; when c reaches 2, r moves to 1 and c restarts at 0. Once r reaches the
            // last entry, it stops advancing, so any further buttons keep extending the last row.
            // widest records the most columns used in a row.
            while (r + 1 < f.optionRows.size() && c >= f.optionRows.at(r)) {
                ++r;
                c = 0;
            }
            grid->addWidget(b, r, c++, Qt::AlignLeft);
            widest = std::max(widest, c);
        } else if (anyBeside || f.vertical) {
            if (f.lines > 0 && r == f.lines) {  // the next column
                r = 0;
                c += 2;
            }
            grid->addWidget(b, r, c, Qt::AlignTop | Qt::AlignLeft);
            if (QWidget *beside = besideOf(item))
                grid->addWidget(beside, r, c + 1, Qt::AlignTop);
            widest = std::max(widest, r + 1);
            ++r;
        } else {
            grid->addWidget(b, 0, c++);
        }
    }
    if (headed > 0) {
        // the columns share the width
    } else if (f.inLine) {
        // The column after the last cell takes the leftover width, so the buttons stay packed at
        // the left.
        grid->setColumnStretch(c, 1);
    } else if (!f.optionRows.isEmpty()) {
        grid->setColumnStretch(widest, 1);
    } else if (anyBeside || f.vertical) {
        // The beside cells are the odd columns; c + 1 is the last one used.
        for (int col = 1; col <= c + 1; col += 2)
            grid->setColumnStretch(col, 1);
        grid->setRowStretch(widest, 1);  // the rows keep together at the top
    } else
        grid->setColumnStretch(c, 1);
    QWidget *w = holder(grid);
    exclusive(w, buttons);
    if (f.doubleClickClears) {
        // Parented to the group's widget, so the filter is deleted with it.
        auto *clearing = new ClearOnDoubleClick(w);
        for (QAbstractButton *b : buttons)
            b->installEventFilter(clearing);
    }
    return w;
}

// Check boxes are named from the field's name and each item's element. A preset of 1 ticks every
// box, and any other value leaves all of them unticked.
QWidget *tickSetWidget(const Node &n)
{
    const FieldSpec &f = n.field;
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    const int perColumn = f.lines > 0 ? f.lines : 1;
    // A set whose every tick has its box lines the boxes up in grid columns of their own.
    bool boxed = !f.items.isEmpty();
    for (const Item &item : f.items)
        boxed = boxed && !item.beside.isEmpty();
    const int span = boxed ? 2 : 1;
    const int top = f.headings.isEmpty() ? 0 : 1;
    for (int c = 0; c < f.headings.size(); ++c) {
        QLabel *heading = captionLabel(f.headings.at(c), true);
        heading->setObjectName(n.name + QStringLiteral("Heading_") + QString::number(c));
        grid->addWidget(heading, 0, c);
    }
    for (int i = 0; i < f.items.size(); ++i) {
        const Item &item = f.items.at(i);
        QCheckBox *box = checkBox(controls::indexedName(n.name, item.element), item.caption);
        box->setChecked(f.preset == 1);
        const int r = top + (f.lines > 0 ? i % perColumn : 0);
        const int c = (f.lines > 0 ? i / perColumn : i) * span;
        QWidget *beside = besideOf(item);
        if (boxed) {
            grid->addWidget(box, r, c);
            grid->addWidget(beside, r, c + 1);
            // Each beside column takes the leftover width, so the tick boxes keep to their own
            // narrow columns.
            grid->setColumnStretch(c + 1, 1);
            continue;
        }
        QWidget *cell = box;
        // Unboxed, a tick and its beside widgets share one cell, with the beside part taking the
        // extra width.
        if (beside) {
            auto *layout = new QHBoxLayout;
            layout->addWidget(box);
            layout->addWidget(beside, 1);
            cell = holder(layout);
        }
        grid->addWidget(cell, r, c);
    }
    return holder(grid);
}

QWidget *boxGridWidget(const Node &n)
{
    const FieldSpec &f = n.field;
    auto *grid = new QGridLayout;
    // Headings go over columns 1 and up; column 0 holds the row captions.
    for (int c = 0; c < f.headings.size(); ++c)
        grid->addWidget(captionLabel(f.headings.at(c), true), 0, c + 1);
    const int across = std::max<int>(1, int(f.headings.size()));
    for (int r = 0; r < f.rows.size(); ++r) {
        grid->addWidget(captionLabel(f.rows.at(r)), r + 1, 0);
        for (int c = 0; c < across; ++c) {
            // Boxes are read row by row: with 2 headings, row 1, column 0 is boxes[2]. An empty
            // name, or an index past the end (value returns an empty string), leaves the cell
            // empty.
            const QString name = f.boxes.value(r * across + c);
            if (!name.isEmpty())
                grid->addWidget(textBox(name, f.maxLength, f.locked), r + 1, c + 1);
        }
    }
    if (f.maxLength > 0)
        grid->setColumnStretch(across + 1, 1);  // boxes no wider than their limit stay beside their captions
    return holder(grid);
}

QWidget *teethWidget(const Node &n)
{
    const FieldSpec &f = n.field;
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    // Reads 32 entries of teethShown(n), jaw by jaw: entries 0 to 15 for the first jaw and 16 to
    // 31 for the second.
    const QList<Tooth> shown = teethShown(n);
    int gridRow = 0;
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (jaw < f.headings.size())
            grid->addWidget(captionLabel(f.headings.at(jaw), true), gridRow++, 0, 1, 17);
        for (int i = 0; i < 16; ++i) {
            // Numbers run 8 down to 1 on the left half and 1 up to 8 on the right: i 0 gives 8, i
            // 7 gives 1, i 8 gives 1, and i 15 gives 8.
            const int number = i < 8 ? 8 - i : i - 7;
            // Grid column 8 stays empty, so i 8 lands in column 9.
            const int gridColumn = i < 8 ? i : i + 1;  // a gap between the left and the right half
            grid->addWidget(captionLabel(QString::number(number)), gridRow, gridColumn, Qt::AlignHCenter);
            // Each box takes one character.
            QLineEdit *box = textBox(shown.at(jaw * 16 + i).box, 1, f.locked);
            box->setMaximumWidth(32);
            box->setAlignment(Qt::AlignCenter);
            grid->addWidget(box, gridRow + 1, gridColumn);
        }
        // Each jaw takes a row of numbers and a row of boxes, plus its heading row when there is
        // one.
        gridRow += 2;
    }
    // The empty middle column keeps a minimum width of 24 as the gap, and column 17 takes the
    // leftover width so the chart stays at the left.
    grid->setColumnMinimumWidth(8, 24);
    grid->setColumnStretch(17, 1);
    if (!f.note.isEmpty())
        grid->addWidget(captionLabel(f.note), gridRow, 0, 1, 17);
    QWidget *w = holder(grid);
    if (!n.name.isEmpty())
        w->setObjectName(n.name);
    return w;
}

// The remarks box of a finding or question: a finding of up to fifteen
// characters is kept in sight whole, a longer one scrolls past that.
QLineEdit *findingBox(const FieldSpec &f)
{
    QLineEdit *box = textBox(f.box, f.boxMaxLength);
    // Without a length limit, keepInSight is not called and the box keeps its default width.
    if (f.boxMaxLength > 0)
        keepInSight(box, std::min(f.boxMaxLength, 15));
    return box;
}

QWidget *control(const Node &n)
{
    const FieldSpec &f = n.field;
    switch (f.shape) {
    case FieldShape::Text: {
        QLineEdit *box = textBox(n.name, f.maxLength, f.locked);
        // A positive shown value sizes the box to keep that many characters in sight; otherwise
        // the box keeps its default width.
        if (f.shown > 0)
            keepInSight(box, f.shown);
        return withNote(typedInCapitals(box, f), n);
    }
    case FieldShape::ItemGrid:
        return new ItemGrid(n);
    case FieldShape::Memo: {
        MemoBox *memo = memoBox(n.name, f.maxLength, f.locked);
        // Height is lines times line spacing, plus both frames and 8 pixels: a 16-pixel spacing, 3
        // lines and a frame of 1 give 48 + 2 + 8 = 58.
        if (f.lines > 0)
            memo->setFixedHeight(memo->fontMetrics().lineSpacing() * f.lines + 2 * memo->frameWidth() + 8);
        return withNote(typedInCapitals(memo, f), n);
    }
    case FieldShape::Date:
        // Today wins over a constant; a constant that is not a valid date gives noDate().
        return withNote(datePicker(n.name, f.today                       ? QDate::currentDate()
                                           : f.constant.toDate().isValid() ? f.constant.toDate()
                                                                           : noDate()),
                        n);
    case FieldShape::Check: {
        QCheckBox *box = checkBox(n.name, n.caption);
        box->setChecked(f.preset == 1);
        return withNote(box, n);
    }
    case FieldShape::Options:
    case FieldShape::ValuePair:
        return withNote(optionGroupWidget(n), n);
    case FieldShape::Finding:
    case FieldShape::Question: {
        auto *layout = new QHBoxLayout;
        layout->addWidget(optionGroupWidget(n));
        // The note is set beside the remarks box, so a finding without a box shows no note.
        if (!f.box.isEmpty())
            layout->addWidget(withNote(findingBox(f), n), 1);
        return holder(layout);
    }
    // Tick sets, box grids and the tooth chart are not passed through withNote; the chart shows
    // its note itself.
    case FieldShape::Ticks:
        return tickSetWidget(n);
    case FieldShape::BoxGrid:
        return boxGridWidget(n);
    case FieldShape::Teeth:
        return teethWidget(n);
    case FieldShape::Constant:
    case FieldShape::SaveTime:
    case FieldShape::Custom:
        return nullptr;
    }
    // Reached only for a shape value outside the enumerators.
    return nullptr;
}

void hideIf(QWidget *w, const Node &n)
{
    // Hidden nodes are built and then hidden, not skipped, so their controls still exist for
    // lookups by name and for reactions.
    if (w && n.hidden)
        w->setVisible(false);
}

QWidget *widgetOf(const Node &n);

QWidget *container(const Node &n)
{
    auto *layout = new QVBoxLayout;
    addChildren(layout, n.children);
    // A frame's name goes to frame(); a column or tab gets a plain holder carrying the node's
    // name.
    if (n.type == NodeType::Frame) {
        QGroupBox *box = frame(n.caption, layout, n.name);
        return box;
    }
    QWidget *w = holder(layout);
    if (!n.name.isEmpty())
        w->setObjectName(n.name);
    return w;
}

// A grid: each of its columns has three cells, a caption, a control and
// the box of a finding row; a node without a caption spans them.
QWidget *gridWidget(const Node &n)
{
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(3);
    // Each logical column takes three grid columns. Child i goes to row top + i / columns, grid
    // column (i % columns) * 3: with 2 columns, child 3 lands in row top + 1, grid column 3.
    const int columns = std::max(1, n.columns);
    const QStringList &headings = n.field.headings;
    const int top = headings.isEmpty() ? 0 : 1;
    // Up to three headings, one for each kind of cell, are repeated over every column; an empty
    // heading leaves its cell blank.
    for (int c = 0; top && c < columns; ++c)
        for (int k = 0; k < 3 && k < headings.size(); ++k)
            if (!headings.at(k).isEmpty())
                grid->addWidget(captionLabel(headings.at(k), true), 0, c * 3 + k);
    int index = 0;
    for (const Node &child : n.children) {
        if (!hasControl(child))
            continue;  // stored without a control
        const int r = top + index / columns;
        const int c = (index % columns) * 3;
        ++index;
        if (child.type == NodeType::Stretch)
            continue;
        // A captioned row of exactly two children spreads out: its caption in the caption cell,
        // then its two children in the control and box cells; the children's own captions are not
        // shown.
        if (child.type == NodeType::Row && !child.caption.isEmpty() && child.children.size() == 2) {
            QLabel *caption = captionLabel(child.caption);
            grid->addWidget(caption, r, c);
            for (int k = 0; k < 2; ++k)
                if (QWidget *w = widgetOf(child.children.at(k)))
                    grid->addWidget(w, r, c + 1 + k);
            hideIf(caption, child);
            continue;
        }
        if (isField(child, FieldShape::Finding) || isField(child, FieldShape::Question)) {
            QLabel *caption = captionLabel(child.caption);
            grid->addWidget(caption, r, c);
            // The group is built from a copy with the box cleared, so the description is left
            // untouched; the remarks box, with any note, goes in the box cell instead.
            Node group = child;
            group.field.box.clear();
            grid->addWidget(optionGroupWidget(group), r, c + 1);
            QWidget *box = child.field.box.isEmpty() ? nullptr
                                                     : withNote(findingBox(child.field), child);
            if (box)
                grid->addWidget(box, r, c + 2);
            hideIf(caption, child);
            hideIf(box, child);
            continue;
        }
        QWidget *w = widgetOf(child);
        if (hasOuterCaption(child)) {
            QLabel *caption = captionLabel(child.caption);
            // The caption is made the control's buddy, so its mnemonic moves focus to the control;
            // the control spans the control and box cells.
            caption->setBuddy(w);
            grid->addWidget(caption, r, c);
            grid->addWidget(w, r, c + 1, 1, 2);
            hideIf(caption, child);
        } else if (w) {
            grid->addWidget(w, r, c, 1, 3);
        }
    }
    for (int c = 0; c < columns; ++c) {
        // Each column's box cell takes the extra width. Every column but the last also keeps 16
        // pixels there, so its boxes stay apart from the next column's captions.
        grid->setColumnStretch(c * 3 + 2, 1);
        if (c + 1 < columns)
            grid->setColumnMinimumWidth(c * 3 + 2, 16);  // a gap before the next column's captions
    }
    return holder(grid);
}

QWidget *widgetOf(const Node &n)
{
    QWidget *w = nullptr;
    switch (n.type) {
    case NodeType::Frame:
    case NodeType::Column:
        w = container(n);
        break;
    case NodeType::Row: {
        auto *layout = new QHBoxLayout;
        addChildren(layout, n.children);
        w = holder(layout);
        if (!n.name.isEmpty())
            w->setObjectName(n.name);
        break;
    }
    case NodeType::Grid:
        w = gridWidget(n);
        break;
    case NodeType::Tabs: {
        auto *tabWidget = new QTabWidget;
        tabWidget->setObjectName(n.name);
        // Only each page's caption and children are read here, and each page's content is put in a
        // scroll area.
        for (const Node &page : n.children) {
            auto *layout = new QVBoxLayout;
            addChildren(layout, page.children);
            auto *content = new QWidget;
            content->setLayout(layout);
            tabWidget->addTab(scrolling(content), page.caption);
        }
        w = tabWidget;
        break;
    }
    case NodeType::Tab:
        w = container(n);
        break;
    case NodeType::Label: {
        QLabel *l = captionLabel(n.caption, n.bold);
        if (n.large) {
            QFont f = l->font();
            // Large multiplies the point size by 1.6, so 9 points become 14.4.
            f.setPointSizeF(f.pointSizeF() * 1.6);
            l->setFont(f);
        }
        if (n.centred)
            l->setAlignment(Qt::AlignHCenter);
        if (!n.colour.isEmpty()) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, QColor::fromString(n.colour));
            l->setPalette(p);
        }
        // Word wrap, together with the Maximum vertical policy, lets a long caption break over
        // lines without growing past its text's height.
        l->setWordWrap(true);
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // a caption never takes the space of a box
        if (!n.name.isEmpty())
            l->setObjectName(n.name);
        w = l;
        break;
    }
    case NodeType::Field:
        w = control(n);
        break;
    case NodeType::Button: {
        QPushButton *b = commandButton(n.name, n.caption);
        // A button captioned "..." is limited to 32 pixels wide.
        if (n.caption == QLatin1String("..."))
            b->setMaximumWidth(32);  // a pick button beside its boxes
        if (!n.action.isEmpty()) {
            const QString action = n.action;
            const QStringList args = n.args;
            // The action name and arguments are copied into the slot, and the registry is searched
            // at each click, so an action registered after the window is built still runs; an
            // unknown name does nothing. The action gets the button's top-level window.
            QObject::connect(b, &QPushButton::clicked, b, [b, action, args] {
                const auto it = actions().constFind(action);
                if (it != actions().constEnd())
                    (*it)(b->window(), args);
            });
        }
        w = b;
        break;
    }
    case NodeType::Stretch:
        // addChildren turns a stretch into layout stretch before it gets here, and gridWidget
        // skips it, so null means nothing to place.
        return nullptr;
    }
    // Hiding applies to the inner widget, and the scroll area is returned in its place, named
    // after scrollArea; its vertical bar is named only when scrollBar is set.
    hideIf(w, n);
    if (w && n.scrolled) {
        QScrollArea *area = scrolling(w);
        area->setObjectName(n.scrollArea);
        if (!n.scrollBar.isEmpty())
            area->verticalScrollBar()->setObjectName(n.scrollBar);
        return area;
    }
    return w;
}

void addChildren(QBoxLayout *layout, const QList<Node> &children)
{
    for (const Node &child : children) {
        if (child.type == NodeType::Stretch) {
            layout->addStretch(1);
            continue;
        }
        QWidget *w = widgetOf(child);
        // Null here means a stretch or a field stored without a control; it adds nothing to the
        // layout.
        if (!w)
            continue;
        if (hasOuterCaption(child)) {
            // The caption and control share a row in which the control takes the extra width; the
            // caption is hidden along with a hidden node.
            auto *pair = new QHBoxLayout;
            QLabel *caption = captionLabel(child.caption);
            caption->setBuddy(w);
            hideIf(caption, child);
            pair->addWidget(caption);
            pair->addWidget(w, 1);
            layout->addWidget(holder(pair));
        } else {
            layout->addWidget(w);
        }
    }
}

// The buttons of an option group (or tick set) base_N of a window.
QList<QAbstractButton *> elementsOf(QWidget *window, const QString &base)
{
    QList<QAbstractButton *> out;
    const QString prefix = base + QLatin1Char('_');
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->objectName().startsWith(prefix, Qt::CaseInsensitive))
            out << b;
    return out;
}

// Whether the source of a reaction stands on one of its elements: an
// option group's chosen element, or a check box ticked (element 1).
bool sourceOn(QWidget *window, const Reaction &r)
{
    // For a check box, the listed elements are tick states: elements {0} is on while the box is
    // unticked. Otherwise named throws if an element's button is missing.
    if (auto *box = qobject_cast<QCheckBox *>(window->findChild<QWidget *>(r.source)))
        return r.elements.contains(box->isChecked() ? 1 : 0);
    for (int e : r.elements)
        if (auto *b = qobject_cast<QAbstractButton *>(named(window, controls::indexedName(r.source, e))); b->isChecked())
            return true;
    return false;
}

QList<QAbstractButton *> sourceButtons(QWidget *window, const Reaction &r)
{
    // A button named exactly as the source, such as a lone check box, is used by itself; otherwise
    // all of the group's elements are used.
    if (auto *box = window->findChild<QAbstractButton *>(r.source))
        return {box};
    return elementsOf(window, r.source);
}

void apply(QWidget *window, const Reaction &r, const QList<Reaction> &all)
{
    const bool on = sourceOn(window, r);
    switch (r.kind) {
    case Reaction::UnlockWhile:
        for (const QString &target : r.targets) {
            QWidget *w = named(window, target);
            // A box locked while the source is off is emptied first, so it holds no text it could
            // store.
            if (!on)
                empty(w);
            setLocked(w, !on);
        }
        return;
    case Reaction::EnableWhile:
        for (const QString &target : r.targets)
            named(window, target)->setEnabled(on);
        return;
    case Reaction::Preset:
        if (on && !r.targets.isEmpty())
            if (auto *b = qobject_cast<QAbstractButton *>(named(window, controls::indexedName(r.targets.first(), r.value)))) {
                // An unchosen element is chosen here, and its toggled signal runs the target
                // group's reactions through their connections. A reaction that does not wait for a
                // choice only sets the element.
                if (!b->isChecked() || !r.onChoice) {
                    b->setChecked(true);
                    return;
                }
                // Chosen again, as a click on it would: its group's reactions run once more.
                for (const Reaction &other : all)
                    if (other.source == r.targets.first() && other.source != r.source)
                        apply(window, other, all);
            }
        return;
    case Reaction::ClearChoice:
        if (on)
            for (const QString &target : r.targets)
                if (auto *b = qobject_cast<QAbstractButton *>(named(window, target)); b->isChecked())
                    unselect(b);
        return;
    // These kinds are wired directly by wireReactions and have nothing to apply here.
    case Reaction::ExclusiveTicks:
    case Reaction::EmptyOnClick:
    case Reaction::UnlockOnFocusWhileAnswer:
        return;
    }
}

// Decides a box's lock each time it gets the focus, from an answer of an item grid.
class LockOnFocus : public QObject {
public:
    LockOnFocus(QWidget *window, const Reaction &r) : QObject(window), m_window(window), m_reaction(r) {}

    // At each focus-in, the grid's answer column at row value is compared with the reaction's
    // text, and the box is unlocked only on an exact match. Returning false lets the focus event
    // reach the box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto *grid = qobject_cast<ItemGrid *>(named(m_window, m_reaction.source));
            const bool open = grid->textMatrix(m_reaction.value, grid->answerColumn()) == m_reaction.text;
            setLocked(static_cast<QWidget *>(watched), !open);
        }
        return false;
    }

private:
    QWidget *m_window;
    Reaction m_reaction;
};

// Chooses an option when a key types into the box it watches.
class ChooseOnKey : public QObject {
public:
    ChooseOnKey(QPlainTextEdit *box, QAbstractButton *option) : QObject(box), m_box(box), m_option(option) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // Keys are ignored while the box is read-only or once the option is already chosen.
        if (event->type() != QEvent::KeyPress || m_box->isReadOnly() || m_option->isChecked())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // Only a paste, or a key whose first character is printable, chooses the option; arrows
        // and bare modifiers do not. Returning false still lets the box receive the key.
        if (key->matches(QKeySequence::Paste) || (!typed.isEmpty() && typed.at(0).isPrint()))
            m_option->setChecked(true);
        return false;
    }

private:
    QPlainTextEdit *m_box;
    QAbstractButton *m_option;
};

}  // namespace

void registerAction(const QString &name, Action action)
{
    // Inserting under a name already registered replaces that action.
    actions().insert(name, std::move(action));
}

bool hasAction(const QString &name)
{
    return actions().contains(name);
}

QWidget *buildNode(const Node &node)
{
    // A captioned field goes through addChildren so its caption label comes with it; otherwise
    // this may return null for a stretch or a control-less field.
    if (hasOuterCaption(node)) {
        auto *layout = new QVBoxLayout;
        addChildren(layout, {node});
        return holder(layout);
    }
    return widgetOf(node);
}

void buildForm(QWidget *window, const FormDescription &description)
{
    // Constructing the layout with the window as parent installs it on the window.
    auto *layout = new QVBoxLayout(window);
    addChildren(layout, description.nodes);
}

void applyTabOrder(QWidget *window, const QStringList &order)
{
    if (order.isEmpty())
        return;
    // The controls not named keep their layout order, after the named ones.
    QList<QWidget *> chain;
    // named throws for a name not in the window.
    for (const QString &name : order)
        chain << named(window, name);
    QList<QWidget *> rest;
    // Walks the focus chain from the window until it comes back around, keeping only widgets that
    // take Tab focus. With order {b, a} and chain a, b, c, the result is b, a, c.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (!chain.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            rest << w;
    chain << rest;
    // Consecutive pairs are linked, so the chain sets the whole Tab order.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void wireReactions(QWidget *window, const QList<Reaction> &reactions)
{
    // All connected slots share one copy of the list through the shared pointer, so it is not
    // copied for each connection.
    const auto all = std::make_shared<const QList<Reaction>>(reactions);
    for (const Reaction &r : reactions) {
        if (r.kind == Reaction::ExclusiveTicks) {
            for (int e : r.elements) {
                auto *box = qobject_cast<QCheckBox *>(named(window, controls::indexedName(r.source, e)));
                // Ticking one box of the set unticks the others; unticking does nothing.
                QObject::connect(box, &QCheckBox::toggled, window, [window, r, e](bool ticked) {
                    if (!ticked)
                        return;
                    for (int other : r.elements)
                        if (other != e)
                            if (auto *b = qobject_cast<QCheckBox *>(named(window, controls::indexedName(r.source, other))))
                                b->setChecked(false);
                });
            }
            continue;
        }
        if (r.kind == Reaction::EmptyOnClick) {
            auto emptyTargets = [window, r] {
                for (const QString &target : r.targets)
                    empty(named(window, target));
            };
            for (int e : r.elements) {
                auto *b = qobject_cast<QAbstractButton *>(named(window, controls::indexedName(r.source, e)));
                // Targets are emptied both on a click and on any toggle to chosen.
                QObject::connect(b, &QAbstractButton::clicked, window, emptyTargets);
                // A choice made by code (a read-back) is no click, but clicks all the same.
                QObject::connect(b, &QAbstractButton::toggled, window, [emptyTargets](bool on) {
                    if (on)
                        emptyTargets();
                });
            }
            continue;
        }
        if (r.kind == Reaction::UnlockOnFocusWhileAnswer) {
            // One filter, owned by the window, serves every target of the reaction.
            auto *filter = new LockOnFocus(window, r);
            for (const QString &target : r.targets)
                named(window, target)->installEventFilter(filter);
            continue;
        }
        const QList<QAbstractButton *> buttons = sourceButtons(window, r);
        for (QAbstractButton *b : buttons)
            QObject::connect(b, &QAbstractButton::toggled, window, [window, r, all](bool chosen) {
                // A reaction that waits for a choice runs only when a button becomes chosen; one
                // that does not also runs when a button is unchosen.
                if (chosen || !r.onChoice)
                    apply(window, r, *all);
            });
        bool anyChosen = false;
        for (QAbstractButton *b : buttons)
            anyChosen = anyChosen || b->isChecked();
        // Each reaction runs once at wiring when a source button is already chosen by a preset, or
        // when it does not wait for a choice, so the window opens in the matching state.
        if (anyChosen || !r.onChoice)
            apply(window, r, *all);
    }
}

void chooseOnTyping(QWidget *window, const QList<Node> &nodes)
{
    for (const Node *n : allNodes(nodes)) {
        const FieldSpec &f = n->field;
        if (n->type != NodeType::Field)
            continue;
        // Prefers an item's control name, matching the names optionGroupWidget gives its buttons.
        auto elementName = [&](int element) {
            for (const Item &item : f.items)
                if (item.element == element && !item.control.isEmpty())
                    return item.control;
            return controls::indexedName(n->name, element);
        };
        QList<QPair<QString, QString>> boxes;  // a box and the option that stores it
        if (f.shape == FieldShape::Options && f.freeElement >= 0 && !f.box.isEmpty() && f.boxColumn.isEmpty())
            boxes << qMakePair(f.box, elementName(f.freeElement));
        // Box i belongs to item i, up to the shorter of the two lists.
        if (f.shape == FieldShape::ValuePair)
            for (int i = 0; i < f.boxes.size() && i < f.items.size(); ++i)
                boxes << qMakePair(f.boxes.at(i), elementName(f.items.at(i).element));
        for (const auto &[boxName, optionName] : std::as_const(boxes)) {
            auto *option = window->findChild<QAbstractButton *>(optionName);
            QWidget *box = window->findChild<QWidget *>(boxName);
            // Uses findChild instead of named, so a missing option or box is skipped without an
            // error.
            if (!option || !box)
                continue;
            auto choose = [option](const QString &typed) {
                if (!typed.isEmpty() && !option->isChecked())
                    option->setChecked(true);
            };
            if (auto *line = qobject_cast<QLineEdit *>(box)) {
                // textEdited fires only for the user's edits, not for text set by code.
                QObject::connect(line, &QLineEdit::textEdited, window, choose);
            } else if (auto *memo = qobject_cast<QPlainTextEdit *>(box)) {
                // A memo tells no typing from a text written by code: a key
                // that types into it chooses.
                memo->installEventFilter(new ChooseOnKey(memo, option));
            }
        }
    }
}

DescribedForm::DescribedForm(const FormDescription &description, QWidget *parent)
    : Form(description.name, parent), m_description(description)
{
    setWindowTitle(description.title);
    // Reactions, typing and Tab order all find controls by name, so the form must be built first.
    buildForm(this, description);
    wireReactions(this, description.reactions);
    chooseOnTyping(this, description.nodes);
    applyTabOrder(this, description.tabOrder);
    const QSize wanted = sizeHint();
    // Each dimension is decided separately: a width of 0 takes the size hint's width while a given
    // height is kept.
    resize(description.width > 0 ? description.width : wanted.width(),
           description.height > 0 ? description.height : wanted.height());
}

}  // namespace platform::fields
