#include "widgets/ZavDialog.h"

#include "widgets/CaptionStyle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace zav::ui {

QFont windowFont() {
    QFont font(QStringLiteral("Lucida Console"), 9);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString twoLineCaption(const QString& caption, const QString& key) {
    return caption + QStringLiteral("\r\n") + key;
}

ButtonBar newButtonBar(QWidget* parent, const QStringList& captions) {
    ButtonBar bar;
    bar.widget = new QWidget(parent);
    bar.widget->setObjectName(QStringLiteral("picButtons"));
    auto* layout = new QHBoxLayout(bar.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& caption : captions) {
        auto* b = new QPushButton(caption, bar.widget);
        b->setObjectName(QStringLiteral("Bt%1").arg(bar.buttons.size()));
        b->setAutoDefault(false);
        layout->addWidget(b);
        bar.buttons.append(b);
    }
    layout->addStretch();
    return bar;
}

ZavDialog::ZavDialog(QWidget* parent) : QDialog(parent) {
    setFont(windowFont());
    setModal(true);
    setResizable(false);
}

void ZavDialog::setResizable(bool resizable) {
    m_resizable = resizable;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint;
    if (resizable) flags |= Qt::WindowMaximizeButtonHint;
    const bool shown = isVisible();
    setWindowFlags(flags);
    if (shown) show();  // new flags hide a shown window
}

namespace {

QRect freeArea(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The size the layout asks for, within the screen's free area (the frame takes a little more).
QSize wantedSize(const QWidget* w) {
    QSize wanted = w->sizeHint().expandedTo(w->minimumSizeHint());
    // A window whose controls are placed by hand (no layout) keeps the size it was given.
    if (!wanted.isValid()) wanted = w->size();
    const QRect area = freeArea(w);
    return wanted.boundedTo(QSize(area.width() - 8, area.height() - 32));
}

}  // namespace

void ZavDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
}

void ZavDialog::bindFormKey(int key, std::function<void()> action) {
    m_formKeys.insert(key, std::move(action));
}

void ZavDialog::keyPressEvent(QKeyEvent* event) {
    if (!(event->modifiers() & ~Qt::KeypadModifier)) {
        const int key = event->key();
        if (m_enterMovesOn && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextChild();
            return;
        }
        if (const auto found = m_formKeys.constFind(key); found != m_formKeys.constEnd()) {
            const std::function<void()> action = found.value();  // the action may close the window
            action();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

QPushButton* ZavDialog::button(int index) const {
    return findChild<QPushButton*>(QStringLiteral("Bt%1").arg(index));
}

void ZavDialog::setButtonCaption(int index, const QString& caption) {
    if (QPushButton* b = button(index)) {
        b->setText(caption);
        if (b->style() != captionStyle()) b->setStyle(captionStyle());
    }
}

int ZavDialog::execChild(QDialog* child) {
    const int result = child->exec();
    activate();
    return result;
}

void ZavDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus frame is drawn from the start, not only once Tab has moved the focus: the
    // windows are used by keys, and the user must see where the keys go.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (!m_shownOnce) {
        m_shownOnce = true;
        applyCaptionStyle(this);  // before sizing: two-line captions take a little more height
        fixAndCentre();
        // After the window is on screen, as the first activation.
        QTimer::singleShot(0, this, [this] {
            activate();
            settle();
        });
    }
}

void ZavDialog::fixAndCentre() {
    if (layout()) layout()->activate();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize wanted = wantedSize(this);
    if (m_resizable) {
        setMinimumSize(minimumSizeHint().boundedTo(wanted));
        resize(size().expandedTo(wanted));
    } else {
        setFixedSize(wanted);
    }
    centre();
}

void ZavDialog::centre() {
    const QWidget* over = parentWidget();
    QRect area = over ? over->window()->geometry()
                      : (QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 1024));
    QPoint at = area.center() - rect().center();
    // Centred over a small or off-screen parent, the window still lies within the screen.
    const QRect free = freeArea(this);
    at.setX(qBound(free.left(), at.x(), qMax(free.left(), free.right() + 1 - width())));
    at.setY(qBound(free.top(), at.y(), qMax(free.top(), free.bottom() + 1 - height())));
    move(at);
    m_centredSize = size();
}

void ZavDialog::settle() {
    // The layout applies what activate() changed now rather than at its next turn.
    if (layout()) layout()->activate();
    const QSize wanted = wantedSize(this);
    if (wanted.width() > m_centredSize.width() || wanted.height() > m_centredSize.height()) {
        fixAndCentre();
    } else if (size() != m_centredSize) {
        centre();
    }
}

}  // namespace zav::ui
