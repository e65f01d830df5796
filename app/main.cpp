#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Nocturo"));
    window.resize(800, 500);
    window.show();
    return application.exec();
}
