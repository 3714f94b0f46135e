#version 330 compatibility

// Pass 7: the covariance of each point's neighbourhood, decomposed (Jacobi rotations):
// the eigenvector of the smallest eigenvalue is the normal, the largest spans the splat's
// major axis. The half-axes are the neighbourhood radius times uSplatSizeScale, made
// elliptical by the eigenvalue ratio at equal area. Out: fb 2 c3 (normal facing the
// camera along the viewing direction, major half-axis), fb 2 c4 (major axis, minor half-axis).
uniform vec2  uViewportSize;
uniform vec2  uInvViewportSize;
uniform float uSplatSizeScale;
uniform sampler2DRect uWorldPosSampler;
uniform sampler2DRect uMeanSampler;
uniform sampler2DRect uCov1Sampler;
uniform sampler2DRect uCov2Sampler;

layout(location = 0) out vec4 fSplat1;
layout(location = 1) out vec4 fSplat2;

// Eigenvalues (ascending, in `values`) and eigenvectors (columns of `vectors`) of a
// symmetric 3 x 3 matrix.
void eigenSymmetric(mat3 a, out vec3 values, out mat3 vectors)
{
    mat3 v = mat3(1.0);
    for(int sweep = 0; sweep < 8; ++sweep)
    {
        for(int pq = 0; pq < 3; ++pq)
        {
            int p = pq == 2 ? 1 : 0;
            int q = pq == 0 ? 1 : 2;
            float apq = a[q][p];
            if(abs(apq) < 1e-20)
                continue;
            float theta = 0.5 * (a[q][q] - a[p][p]) / apq;
            float t     = sign(theta) / (abs(theta) + sqrt(theta * theta + 1.0));
            if(theta == 0.0)
                t = 1.0;
            float c = inversesqrt(t * t + 1.0);
            float s = t * c;
            mat3  r = mat3(1.0);
            r[p][p] = c;
            r[q][q] = c;
            r[q][p] = s;
            r[p][q] = -s;
            a       = transpose(r) * a * r;
            v       = v * r;
        }
    }
    values  = vec3(a[0][0], a[1][1], a[2][2]);
    vectors = v;
    // ascending order
    for(int i = 0; i < 2; ++i)
        for(int j = 0; j < 2 - i; ++j)
            if(values[j] > values[j + 1])
            {
                float tv      = values[j];
                values[j]     = values[j + 1];
                values[j + 1] = tv;
                vec3 tc       = vectors[j];
                vectors[j]     = vectors[j + 1];
                vectors[j + 1] = tc;
            }
}

void main()
{
    ivec2 pixel  = ivec2(gl_FragCoord.xy);
    vec4  point  = texelFetch(uWorldPosSampler, pixel);
    vec4  sum    = texelFetch(uMeanSampler, pixel);
    vec4  cov1   = texelFetch(uCov1Sampler, pixel);
    vec4  cov2   = texelFetch(uCov2Sampler, pixel);
    float radius = cov2.w;
    if(point.w <= 0.0 || radius <= 0.0)
        discard;

    vec3  toward = vec3(0.0, 0.0, 1.0);
    vec3  normal = toward;
    vec3  major  = normalize(abs(normal.x) < 0.9 ? cross(normal, vec3(1.0, 0.0, 0.0)) : cross(normal, vec3(0.0, 1.0, 0.0)));
    float ratio  = 1.0;
    float n      = sum.w;
    if(n >= 3.0)
    {
        vec3 mean = sum.xyz / n;
        mat3 c;
        c[0][0] = cov1.x / n - mean.x * mean.x;
        c[1][0] = cov1.y / n - mean.x * mean.y;
        c[2][0] = cov1.z / n - mean.x * mean.z;
        c[1][1] = cov1.w / n - mean.y * mean.y;
        c[2][1] = cov2.x / n - mean.y * mean.z;
        c[2][2] = cov2.y / n - mean.z * mean.z;
        c[0][1] = c[1][0];
        c[0][2] = c[2][0];
        c[1][2] = c[2][1];
        vec3 values;
        mat3 vectors;
        eigenSymmetric(c, values, vectors);
        // A neighbourhood spread along less than two directions gives no plane.
        if(values.y > 1e-6 * max(values.z, 1e-30))
        {
            normal = normalize(vectors[0]);
            major  = normalize(vectors[2]);
            ratio  = clamp(sqrt(max(values.y, 0.0) / max(values.z, 1e-30)), 0.5, 1.0);
        }
    }
    if(dot(normal, toward) < 0.0)
        normal = -normal;
    float base = uSplatSizeScale * radius;
    fSplat1    = vec4(normal, base / sqrt(ratio));
    fSplat2    = vec4(major, base * sqrt(ratio));
}
