/*
 * Gives Qt's accessibility layer its own element for one-line text fields, so that an assistive
 * tool reads what a field displays and not the text behind it. The install function registers
 * textFieldFactory, which Qt asks for an element when it first needs one for an object. The
 * resulting TextFieldAccessible caches nothing about the field: each query reads the live item's
 * properties, and the value, the character count and the text ranges all come from shown(). Once
 * the field is destroyed, the element answers with empty results.
 */
#include "Kit/Accessibility/PasswordFieldAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>

namespace Quorvel {

namespace {

// TextInput.Normal; every other echo mode hides what was typed.
constexpr int normalEcho = 0;

// An object without an echoMode property yields an invalid variant, which converts to 0 and so
// counts as showing its text.
bool hidesItsText(const QObject* field) { return field->property("echoMode").toInt() != normalEcho; }

class TextFieldAccessible : public QAccessibleInterface,
                                public QAccessibleTextInterface,
                                public QAccessibleActionInterface {
public:
    explicit TextFieldAccessible(QQuickItem* field) : m_field(field) {}

    bool isValid() const override { return !m_field.isNull(); }
    QObject* object() const override { return m_field; }
    QWindow* window() const override { return m_field ? m_field->window() : nullptr; }
    // The field is a leaf in the accessibility tree, so the child queries agree on null, a count
    // of 0 and an index of -1.
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // The nearest element above that lists the field among its children.
    QAccessibleInterface* parent() const override
    {
        // Items between the field and its accessible parent may have no element, or one that does
        // not list the field; both are skipped. Checking indexOfChild keeps the tree consistent,
        // since the parent returned here also names this element as its child. The walk stops at
        // the window's content item, and the window's own element then serves as parent.
        if (!m_field) return nullptr;
        QQuickWindow* window = m_field->window();
        for (QQuickItem* item = m_field->parentItem(); item; item = item->parentItem()) {
            if (window && item == window->contentItem()) break;
            QAccessibleInterface* above = QAccessible::queryAccessibleInterface(item);
            if (above && above != this && above->indexOfChild(this) >= 0) return above;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_field) return {};
        switch (kind) {
        case QAccessible::Name: return name();
        case QAccessible::Description: return attached("description");
        case QAccessible::Value: return shown();
        default: return {};
        }
    }
    // Writes are dropped: through this element a tool can move the cursor, the selection and the
    // focus, but not change the text.
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        // Without a window there is no screen position to give. Otherwise the field's own
        // rectangle is mapped to the scene, which takes in the offsets and scaling of its
        // ancestors, and the top left corner then goes from window to screen coordinates.
        if (!m_field || !m_field->window()) return {};
        const QRectF scene = m_field->mapRectToScene(QRectF(0, 0, m_field->width(), m_field->height()));
        const QPoint origin = m_field->window()->mapToGlobal(scene.topLeft().toPoint());
        return QRect(origin, scene.size().toSize());
    }
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_field) return state;
        // Read anew on each query, because the echo mode may be set or toggled long after the
        // element was made.
        state.passwordEdit = hidesItsText(m_field);
        state.editable = true;
        state.focusable = m_field->isEnabled();
        state.focused = m_field->hasActiveFocus();
        state.disabled = !m_field->isEnabled();
        state.readOnly = m_field->property("readOnly").toBool();
        state.invisible = !m_field->isVisible();
        state.selectableText = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: with several base classes each interface sits at its own address
        // within the object, and the void* result would carry the wrong one if plain `this` were
        // returned.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The text interface, over what the field shows.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A field has one selection, at index 0. The offsets were zeroed first, so any other index
        // or a destroyed field reports an empty range instead of leaving the caller's variables
        // unset.
        if (!m_field || selectionIndex != 0) return;
        *startOffset = m_field->property("selectionStart").toInt();
        *endOffset = m_field->property("selectionEnd").toInt();
    }
    int selectionCount() const override
    {
        // Equal start and end mean a bare cursor, which counts as no selection.
        return m_field && m_field->property("selectionStart") != m_field->property("selectionEnd") ? 1 : 0;
    }
    // With a single selection to hold, adding one replaces the current one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        if (m_field) QMetaObject::invokeMethod(m_field, "deselect");
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // The C++ class of the field is not part of Qt's public API, so its methods are called by
        // name through the meta-object.
        if (m_field) QMetaObject::invokeMethod(m_field, "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    int cursorPosition() const override { return m_field ? m_field->property("cursorPosition").toInt() : 0; }
    void setCursorPosition(int position) override
    {
        if (m_field) m_field->setProperty("cursorPosition", position);
    }
    QString text(int startOffset, int endOffset) const override
    {
        // An end that is negative or past the last character means the end of the text, while a
        // bad start gives an empty string. With eight bullets shown, (2, -1) becomes (2, 8) and
        // returns six of them; (5, 3) returns nothing.
        const QString all = shown();
        if (endOffset < 0 || endOffset > all.size()) endOffset = int(all.size());
        if (startOffset < 0 || startOffset >= endOffset) return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    // Counts the same string that text() cuts from, so offsets up to this number are valid there.
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // Focus, as every field offers.
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& actionName) override
    {
        // Names other than the focus action are ignored.
        if (m_field && actionName == setFocusAction()) m_field->forceActiveFocus();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The view's name, else the label of the form field the field stands in
    // or its placeholder (the style's `formFieldLabel`): the style names its
    // fields once made, but a password field's attached name can read empty
    // when accessibility starts after the form is made.
    QString name() const
    {
        // Reached only through text(), which has already checked that the field still exists.
        const QString named = attached("name");
        if (!named.isEmpty()) return named;
        return m_field->property("formFieldLabel").toString();
    }
    // What the field shows: bullets for what was typed.
    QString shown() const { return m_field ? m_field->property("displayText").toString() : QString(); }
    QString attached(const char* name) const
    {
        // Accessible is an attached property, so its name is resolved through the imports of the
        // field's QML context. A field without a context, or a property that cannot be read, gives
        // an empty string.
        QQmlContext* context = qmlContext(m_field);
        if (!context) return {};
        return QQmlProperty(m_field, QStringLiteral("Accessible.") + QLatin1String(name), context).read().toString();
    }

    // Becomes null by itself when the item is destroyed, as Qt may still hold this element then;
    // isValid() reports it.
    QPointer<QQuickItem> m_field;
};

QAccessibleInterface* textFieldFactory(const QString&, QObject* object)
{
    // Every one-line field: its element is made as the field is (before a
    // view sets its echo mode), and reads its echo mode when asked.
    if (!object || !object->inherits("QQuickTextInput")) return nullptr;
    // The cast holds because the inherits check has passed and QQuickTextInput derives from
    // QQuickItem. Qt takes ownership of the returned element.
    return new TextFieldAccessible(static_cast<QQuickItem*>(object));
}

} // namespace

void installPasswordFieldAccessibility()
{
    // The static's initialiser runs once, so later calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(textFieldFactory);
        return true;
    }();
    (void)installed;
}

} // namespace Quorvel
