// Square roots and polar factors of matrices so near singular that a Cholesky
// factorisation in doubles rounds a pivot of the factor to 0 or below, though the factor
// is positive definite: each answered with its factors' nearest doubles (the references
// from mpmath at hundreds of digits), or refused with the cause that holds where the
// nearest doubles themselves are not positive definite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "la_test_solve.hpp"

namespace la {
namespace near_singular_factors_test {

using namespace la::test;

// T^T T for the n x n unit upper triangular T with c everywhere above its diagonal: a
// symmetric positive definite matrix of whole numbers whose smallest eigenvalue shrinks
// like c^(-2(n-1)).
std::string gram_of_triangular(int n, std::int64_t c) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < n; ++j) {
      // (T^T T)_ij = sum over k <= min(i, j) of T_ki T_kj.
      std::int64_t sum = 0;
      for (int k = 0; k <= std::min(i, j); ++k) sum += (k == i ? 1 : c) * (k == j ? 1 : c);
      text += (j ? ", " : "") + std::to_string(sum);
    }
    text += "]";
  }
  return text + "]";
}

struct NearSingularCase {
  const char* key;
  std::string A;
  std::string outputs;  // empty where the answer is refused
  std::string refusal;
};

const std::string kStretchNotDefinite =
    "Polar decomposition: A is too close to singular for double precision: the doubles nearest its factor P are not "
    "positive definite.";

TEST(NearSingularFactors, AnsweredByNearestDoublesOrRefusedWithTheirCause) {
  const NearSingularCase cases[] = {
      // Singular values 9 and 9.2e-17: P = |A| is positive definite by less than its
      // rounding, U a reflection.
      {"polar_decomposition", "[[8.2944, 2.4192], [2.4192, 0.7055999999999999]]",
       "U=[[0.8432,0.5376],[0.5376,-0.8432]]; P=[[8.2944,2.4192],[2.4192,0.7056000000000001]]", ""},
      {"polar_decomposition", "[[-8.2944, -2.4192], [2.4192, 0.7055999999999999]]",
       "U=[[-0.8432,-0.5376],[0.5376,-0.8432]]; P=[[8.2944,2.4192],[2.4192,0.7056000000000001]]", ""},
      // Fibonacci numbers, symmetric positive definite with determinant 1: U = I, P = A.
      {"polar_decomposition", "[[308061521170129, 498454011879264], [498454011879264, 806515533049393]]",
       "U=[[1.0,0.0],[0.0,1.0]]; P=[[308061521170129.0,498454011879264.0],[498454011879264.0,806515533049393.0]]", ""},
      // Smallest singular values below the rounding of the largest: U P reproduces A to its
      // rounding for a U turned along that value's direction as well as for the right one,
      // a reflection here, and P's nearest doubles (A itself for the symmetric ones) are
      // not positive definite.
      {"polar_decomposition", "[[4052739537881, 2504730781961], [2504730781961, 1548008755920]]", "", kStretchNotDefinite},
      {"polar_decomposition", "[[-4052739537881, -2504730781961], [2504730781961, 1548008755920]]", "", kStretchNotDefinite},
      {"polar_decomposition", "[[458034977807625, 107975094402712], [-2841156380468102, -669761357227081]]", "",
       kStretchNotDefinite},
      {"polar_decomposition",
       "[[3.111111111111111, -1, 0.2222222222222222, -5.333333333333333], "
       "[-1.5151515151515151, -6.058750773036487, 2.9225589225589226, -2.3617123617123617], "
       "[5.248677248677248, 11.476190476190476, -5.7936507936507935, 8.238095238095237], "
       "[1.2323232323232323, 0.4205318491032777, -0.2895622895622896, -1.545935545935546]]",
       "", kStretchNotDefinite},
      {"polar_decomposition", "[[86267571272, 53316291173], [53316291173, 32951280099]]", "", kStretchNotDefinite},
      // P's nearest doubles have a negative determinant, by less than a factorisation in
      // doubles rounds away.
      {"polar_decomposition", "[[0.07792207792207792, 0.06060606060606061], [0.24489795918367346, 0.19047619047619047]]",
       "", kStretchNotDefinite},
      {"polar_decomposition", "[[-4.444444444444445, -0.2962962962962963], [5, 0.3333333333333333]]", "",
       kStretchNotDefinite},
      // Only the largest singular value passes the largest double; P's nearest doubles
      // fit, and are not positive definite.
      {"polar_decomposition",
       "[[1e300, 3e-310, 0.5, -1.7976931348623157e+308], [1e308, 5e-324, 1e-310, 2], "
       "[-1e308, 1e300, -1.7976931348623157e+308, -1], [-1e308, -1, 2, 1]]",
       "", kStretchNotDefinite},
      // Positive definite, P = A, condition number 175; but 2^-1074 apart the doubles round
      // P to a singular matrix: the cause is the numbers' size, not A's nearness to singular.
      {"polar_decomposition", "[[4.4e-323, 3e-323], [3e-323, 2.1e-323]]", "",
       "Polar decomposition: the numbers are too small for double precision to compute with (below about 2.2e-308)."},
      // The Fibonacci power Q^39, determinant -1: its smallest singular value still moves P's
      // nearest doubles off A's.
      {"polar_decomposition", "[[102334155, 63245986], [63245986, 39088169]]",
       "U=[[0.4472135954999579,0.8944271909999159],[0.8944271909999159,-0.4472135954999579]]; "
       "P=[[102334155.0,63245985.99999999],[63245985.99999999,39088169.00000001]]",
       ""},
      // Products of elementary matrices, determinant 1 and -1.
      {"polar_decomposition", "[[204105222532155, 456980893573343], [1200396899479303, 2687625730303406]]",
       "U=[[0.9685068217519385,-0.2489870201837013],[0.2489870201837013,0.9685068217519385]]; "
       "P=[[496560547416695.25,1111773034793368.4],[1111773034793368.4,2489201543143172.5]]",
       ""},
      {"polar_decomposition",
       "[[297973698941, -290487096919, -67012862140], [352520428884, -343663337918, -79280161261], "
       "[-874976772584, 852992943467, 196778098366]]",
       "U=[[0.06835571554570812,-0.557761117217293,0.8271819825605193],"
       "[-0.37180089527447885,-0.7836356842073158,-0.49767379749191953],"
       "[-0.9257924121666424,0.27352815313500944,0.26094206065182474]]; "
       "P=[[699347651223.624,-681776511349.2039,-157279947555.8247],"
       "[-681776511349.2039,664646847124.8154,153328282092.4361],"
       "[-157279947555.8247,153328282092.4361,35371509237.28517]]",
       ""},
      // Smallest eigenvalue 8.5e-37 beside 3.7e5.
      {"matrix_square_root", gram_of_triangular(10, -100),
       "sqrt=["
       "[0.008450076315047794,-0.8499845320741355,-0.34851466496209094,-0.22814375513485552,-0.17438240867733756,-0.14467941986179741,"
       "-0.12673159421401198,-0.11563962815606758,-0.10913120197571591,-0.10610583367511917],"
       "[-0.8499845320741355,85.50837315084064,34.1218528739622,22.51962219498098,17.239800101414442,14.311507403150188,"
       "12.539571967597343,11.443739647573098,10.80050593771612,10.5014521655362],"
       "[-0.34851466496209094,34.1218528739622,108.37651001078372,51.589796730511495,37.0055120068085,"
       "29.92405148887358,25.8819786449373,23.45571753346953,22.054323015085014,21.40806393692744],"
       "[-0.22814375513485552,22.51962219498098,51.589796730511495,122.86239982261124,64.27404811797064,"
       "48.57598324859561,40.840197054745765,36.49256201244921,34.06327553268085,32.96093478647625],"
       "[-0.17438240867733756,17.239800101414442,37.0055120068085,64.27404811797064,134.43287106439834,"
       "75.19019368384282,59.186566616107534,51.44775505395709,47.39917378384045,45.616146382229665],"
       "[-0.14467941986179741,14.311507403150188,29.92405148887358,48.57598324859561,75.19019368384282,"
       "145.04345443191028,85.79775168305414,70.09317838749877,63.000625903505906,60.05438537959387],"
       "[-0.12673159421401198,12.539571967597343,25.8819786449373,40.840197054745765,59.186566616107534,"
       "85.79775168305414,155.9500662033015,97.35062253260296,82.74838998325218,77.4388649008701],"
       "[-0.11563962815606758,11.443739647573098,23.45571753346953,36.49256201244921,51.44775505395709,"
       "70.09317838749877,97.35062253260296,168.6052777990549,111.78886152996715,100.13286950452841],"
       "[-0.10913120197571591,10.80050593771612,22.054323015085014,34.06327553268085,47.39917378384045,63.000625903505906,"
       "82.74838998325218,111.78886152996715,185.98975732033117,134.48286613362546],"
       "[-0.10610583367511917,10.5014521655362,21.40806393692744,32.96093478647625,45.616146382229665,60.05438537959387,"
       "77.4388649008701,100.13286950452841,134.48286613362546,220.3397539494282]]", ""},
      // Smallest eigenvalue 1e-64 beside 2.9e9: the nearest doubles of the root are not
      // positive definite, though a Cholesky factorisation in doubles finds every pivot
      // positive. The same root is the polar factor P of the triangular matrix.
      {"matrix_square_root", gram_of_triangular(9, -10000), "",
       "Square root of a positive definite matrix: A is too close to singular for its square root to stay positive "
       "definite in double precision."},
  };
  for (const NearSingularCase& c : cases) {
    const ov::Answer a = solve_text(c.key, {{"A", c.A}});
    if (c.outputs.empty()) {
      EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.A;
      EXPECT_EQ(a.message, c.refusal) << c.key << " " << c.A;
    } else {
      EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
      EXPECT_EQ(answer_outputs(a), c.outputs) << c.key << " " << c.A;
    }
  }
}

// The odd powers of the Fibonacci matrix Q = [[1, 1], [1, 0]] from Q^41 on, symmetric with
// determinant -1: P = |Q^n|, whose nearest doubles are Q^n's own entries from there on, so
// that one rule refuses them all.
TEST(NearSingularFactors, OneRuleForAFamily) {
  std::vector<std::int64_t> f = {0, 1};
  while (f.size() < 80) f.push_back(f[f.size() - 1] + f[f.size() - 2]);
  for (std::size_t n = 41; n <= 77; n += 2) {
    const std::string A = "[[" + std::to_string(f[n + 1]) + ", " + std::to_string(f[n]) + "], [" + std::to_string(f[n]) +
                          ", " + std::to_string(f[n - 1]) + "]]";
    const ov::Answer a = solve_text("polar_decomposition", {{"A", A}});
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << "Q^" << n;
    EXPECT_EQ(a.message, kStretchNotDefinite) << "Q^" << n;
  }
}

}  // namespace near_singular_factors_test
}  // namespace la
