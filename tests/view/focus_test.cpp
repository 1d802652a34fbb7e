// Key focus: presses, Tab and Shift+Tab, and views that leave the tree.

#include "editing_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace viewtest;

namespace {

// Records when it gains and loses focus.
class Watched : public TextField {
 public:
  Watched(std::string name, std::vector<std::string>& log, Rect frame)
      : TextField(frame), name_(std::move(name)), log_(log) {
    setFocusHandler([this](bool focused) { log_.push_back(name_ + (focused ? " focus" : " blur")); });
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

struct FocusScene : Desk {
  std::vector<std::string> log;
  std::shared_ptr<Watched> a = std::make_shared<Watched>("a", log, Rect(10, 10, 100, 24));
  std::shared_ptr<View> group = View::make(Rect(0, 50, 400, 200));
  std::shared_ptr<Watched> b = std::make_shared<Watched>("b", log, Rect(10, 0, 100, 24));
  std::shared_ptr<View> plain = View::make(Rect(10, 40, 100, 24));
  std::shared_ptr<Watched> hidden = std::make_shared<Watched>("hidden", log, Rect(10, 80, 100, 24));
  std::shared_ptr<TextView> area = std::make_shared<TextView>(Rect(10, 120, 200, 60));
  std::shared_ptr<Watched> c = std::make_shared<Watched>("c", log, Rect(250, 10, 100, 24));

  FocusScene() {
    root->addSubview(a);
    root->addSubview(group);
    group->addSubview(b);
    group->addSubview(plain);
    group->addSubview(hidden);
    hidden->setHidden(true);
    group->addSubview(area);
    root->addSubview(c);
    area->setFocusHandler([this](bool focused) { log.push_back(focused ? "area focus" : "area blur"); });
  }
};

TEST(Focus, APressFocusesAnEditableViewAndOtherPressesKeepIt) {
  FocusScene s;
  s.click({20, 20});
  EXPECT_EQ(s.dispatcher.keyView(), s.a.get());
  s.click({20, 95});  // the plain view: the field keeps the focus, as buttons leave it too
  EXPECT_EQ(s.dispatcher.keyView(), s.a.get());
  s.click({20, 55});
  EXPECT_EQ(s.dispatcher.keyView(), s.b.get());
  EXPECT_EQ(s.log, (std::vector<std::string>{"a focus", "a blur", "b focus"}));
  EXPECT_TRUE(s.b->isFocused());
  EXPECT_FALSE(s.a->isFocused());
}

TEST(Focus, TabAndShiftTabFollowTreeOrderSkippingHiddenViewsAndWrapping) {
  FocusScene s;
  s.key("Tab");
  EXPECT_EQ(s.dispatcher.keyView(), s.a.get());
  s.key("Tab");
  EXPECT_EQ(s.dispatcher.keyView(), s.b.get());
  s.key("Tab");
  EXPECT_EQ(s.dispatcher.keyView(), s.area.get());
  // The text view keeps a plain Tab as a tab character; Ctrl+Tab leaves it.
  s.key("Tab");
  EXPECT_EQ(s.dispatcher.keyView(), s.area.get());
  EXPECT_EQ(s.area->text(), "\t");
  s.key("Tab", "ctrl");
  EXPECT_EQ(s.dispatcher.keyView(), s.c.get());
  s.key("Tab");
  EXPECT_EQ(s.dispatcher.keyView(), s.a.get());  // wraps
  s.key("Tab", "shift");
  EXPECT_EQ(s.dispatcher.keyView(), s.c.get());
  s.key("Tab", "shift");
  EXPECT_EQ(s.dispatcher.keyView(), s.area.get());
  s.key("Tab", "ctrl+shift");
  EXPECT_EQ(s.dispatcher.keyView(), s.b.get());
}

TEST(Focus, AViewThatLeavesTheTreeLosesFocus) {
  FocusScene s;
  s.click({20, 55});
  ASSERT_EQ(s.dispatcher.keyView(), s.b.get());
  s.group->removeFromSuperview();  // an ancestor leaves
  EXPECT_EQ(s.dispatcher.keyView(), nullptr);
  EXPECT_FALSE(s.b->isFocused());
  EXPECT_EQ(s.log.back(), "b blur");
  // Keys now reach the root, not the removed field.
  s.type("x");
  EXPECT_EQ(s.b->text(), "");

  s.click({20, 20});
  s.a.reset();  // still held by the tree
  s.root->subviews()[0]->removeFromSuperview();
  EXPECT_EQ(s.dispatcher.keyView(), nullptr);
  EXPECT_EQ(s.log.back(), "a blur");
}

TEST(Focus, AHiddenViewLosesFocus) {
  FocusScene s;
  s.click({20, 55});
  s.group->setHidden(true);  // an ancestor hides
  EXPECT_EQ(s.dispatcher.keyView(), nullptr);
  EXPECT_EQ(s.log.back(), "b blur");
  s.type("x");
  EXPECT_EQ(s.b->text(), "");
  s.group->setHidden(false);
  EXPECT_EQ(s.dispatcher.keyView(), nullptr) << "showing it again gives no focus back";

  // The blur handler may let go of the hidden view for good.
  s.click({20, 20});
  View* hidden = s.a.get();
  s.a->setFocusHandler([hidden](bool focused) {
    if (!focused) hidden->removeFromSuperview();
  });
  s.a.reset();  // only the tree holds it now
  hidden->setHidden(true);
  EXPECT_EQ(s.dispatcher.keyView(), nullptr);
  EXPECT_EQ(s.root->subviews()[0], s.group);
}

// Fault: removing a focused view calls its blur handler first; a handler that detached the view
// (or an ancestor) itself left the removal reading a superview that was gone.
TEST(Focus, ABlurHandlerThatDetachesOrMovesTheLeavingViewHasTheLastWord) {
  FocusScene s;
  s.click({20, 55});
  ASSERT_EQ(s.dispatcher.keyView(), s.b.get());
  View* group = s.group.get();
  s.b->setFocusHandler([group](bool focused) {
    if (!focused) group->removeFromSuperview();
  });
  s.group->removeFromSuperview();
  EXPECT_EQ(s.group->superview(), nullptr);
  EXPECT_EQ(s.root->subviews().size(), 2u);

  // A handler that puts the view elsewhere keeps it there.
  s.root->addSubview(s.group);
  s.click({20, 55});
  ASSERT_EQ(s.dispatcher.keyView(), s.b.get());
  View* c = s.c.get();
  auto moved = s.group;
  s.b->setFocusHandler([c, moved](bool focused) {
    if (!focused) c->addSubview(moved);
  });
  s.group->removeFromSuperview();
  EXPECT_EQ(s.group->superview(), s.c.get());
  EXPECT_EQ(std::count(s.root->subviews().begin(), s.root->subviews().end(), s.group), 0);

  // The same when the view is moved by insertion: the handler's place wins.
  s.root->addSubview(s.group);
  s.click({20, 55});
  ASSERT_EQ(s.dispatcher.keyView(), s.b.get());
  s.a->addSubview(s.group);
  EXPECT_EQ(s.group->superview(), s.c.get());
  EXPECT_TRUE(s.a->subviews().empty());
}

TEST(Focus, AFieldTakingFocusByTabSelectsItsText) {
  FocusScene s;
  s.a->setText("hello");
  s.key("Tab");
  EXPECT_EQ(s.a->selectionStart(), 0u);
  EXPECT_EQ(s.a->selectionEnd(), 5u);
  s.type("X");
  EXPECT_EQ(s.a->text(), "X");
}

}  // namespace
