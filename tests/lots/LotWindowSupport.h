#pragma once

// What the lot window tests share: the clock they set, acting on a modal child window from
// inside its loop, showing a window active, and screenshots on request.
#include <QApplication>
#include <QDateTime>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace zav::test {

// Wednesday 13 March 2024, 10:00.
inline const QDateTime kNow(QDate(2024, 3, 13), QTime(10, 0, 0));

// Runs `act` on the modal window named `name` once it is up and active (the windows open their
// children with exec(), so the test acts from inside that loop).
inline void whenModal(const QString& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && (w->objectName() == name || w->inherits(qPrintable(name))) && w->isActiveWindow()) {
            timer->stop();
            timer->deleteLater();
            QTest::qWait(30);  // the window's activation runs first
            act(w);
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

inline void showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::qWait(30);
}

// A screenshot of each window when ZAV_SHOTS names a folder.
inline void shoot(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("ZAV_SHOTS");
    if (!folder.isEmpty()) w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QPushButton* bt(QWidget* w, int i) { return w->findChild<QPushButton*>(QStringLiteral("Bt%1").arg(i)); }

}  // namespace zav::test
