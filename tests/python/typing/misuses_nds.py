"""Mistakes that the stub lets mypy find. Each line that ends in "# error"
must be reported, and no other."""

import nds

nds.calculate(1180.0)  # error
nds.calculate("1180", "net")  # error
nds.calculate("1180", rounding="half_up")  # error
nds.calculate("1180", direction="Gross")  # error
nds.calculate("1180", rate="18")  # error
nds.amount_in_words(1, 0, "plain")  # error
nds.amount_in_words(1, style="upper")  # error
number: int = nds.calculate("1").gross.number  # error
nds.calculate("1").gross = nds.calculate("2").gross  # error
nds.no_such_function()  # error
