// Bullet's solver, taking room for all of a step's contact rows at once. It grows its rows (160
// bytes each, a contact row and a friction row per contact point) by doubling, each time into
// fresh memory, whose first touch costs far more than reused memory: 20,000 boxes of 1 m arriving
// together spent a second of their first step of contacts on those doublings.
#include "physics_state.h"

#include <algorithm>

namespace creator3d::physics {
namespace {

class ReservingSolver final : public btSequentialImpulseConstraintSolver {
 protected:
  // One friction direction and no rolling friction: a contact row and a friction row per point.
  // The room taken is what the step needs, or a quarter more than there was, so that contacts
  // growing a little each step do not move the rows each step.
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override {
    int points = 0;
    for (int i = 0; i < count; ++i) points += manifolds[i]->getNumContacts();
    for (btConstraintArray* rows : {&m_tmpSolverContactConstraintPool, &m_tmpSolverContactFrictionConstraintPool}) {
      const int needed = rows->size() + points;
      if (rows->capacity() < needed) rows->reserve(std::max(needed, rows->capacity() + rows->capacity() / 4));
    }
    btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
  }
};

}  // namespace

std::unique_ptr<btSequentialImpulseConstraintSolver> makeSolver() { return std::make_unique<ReservingSolver>(); }

}  // namespace creator3d::physics
