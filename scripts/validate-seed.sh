# Sourced by the CI stages that run the validator. CI repeats one seed that
# has passed, so a red run is the code's doing, not the draw's;
# MORVEL_VALIDATE_SEED gives another, and "random" a fresh one (printed).
validate_seed_args() {
  local seed=${MORVEL_VALIDATE_SEED:-378989200886}
  [ "$seed" = random ] || echo --seed "$seed"
}
